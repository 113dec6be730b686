// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_source_linux.h"

#include "app/log.h"
#include "platform/linux/posix_calls.h"

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bkt {

namespace {

ifreq request_for(const char* name) {
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    return req;
}

// The interface an entry belongs to. An address entry carries its label
// ("ppp0:1"), which the kernel resolves to the link it was added to.
int link_index(const ifaddrs& entry, int probe) {
    if (entry.ifa_addr && entry.ifa_addr->sa_family == AF_PACKET)
        return reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr)->sll_ifindex;
    ifreq req = request_for(entry.ifa_name);
    if (ioctl(probe, SIOCGIFINDEX, &req) != 0) return 0;
    return req.ifr_ifindex;
}

// The link type of an interface. getifaddrs() carries it only for links with
// a hardware address, and a PPP link has none, so the kernel is asked.
int link_type(const ifaddrs& entry, int probe) {
    if (entry.ifa_addr && entry.ifa_addr->sa_family == AF_PACKET)
        return reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr)->sll_hatype;
    ifreq req = request_for(entry.ifa_name);
    if (ioctl(probe, SIOCGIFHWADDR, &req) != 0) return -1;
    return req.ifr_hwaddr.sa_family;
}

std::string ipv4_text(const sockaddr* address) {
    if (!address || address->sa_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return {};
    return text;
}

struct Link {
    std::string name;
    int type = -1;
    const ifaddrs* ipv4 = nullptr; // its first IPv4 address
};

// Errors that tell of this process running short, not of the links: a look
// that meets one has no answer, since what it missed may be the connection.
bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// Whether a link's uevent file says DEVTYPE=wwan, as the drivers of mobile
// broadband modems set it; std::nullopt when there was no descriptor or
// memory to read it. A file that is missing, unreadable or odd says no. A FIFO
// or device planted at that name is opened without waiting and refused.
std::optional<bool> says_wwan(const std::string& path) {
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) {
        if (out_of_resources(errno)) return std::nullopt;
        return false;
    }
    // The kernel's are a few hundred bytes; a longer one is read no further.
    char text[4096];
    std::size_t used = 0;
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (used < sizeof text) {
            const ssize_t n = ::read(file.fd, text + used, sizeof text - used);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            used += static_cast<std::size_t>(n);
        }
    }
    file.reset();
    std::string_view rest(text, used);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // A line cut by the limit is not read as a whole one.
        if (end == std::string_view::npos && used == sizeof text) break;
        if (rest.substr(0, end) == "DEVTYPE=wwan") return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// A socket that receives the kernel's notifications of link and IPv4 address
// changes, or -1 with errno set.
int open_notifications() {
    Fd fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (fd.fd < 0) return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (bind(fd.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return -1;
    return fd.take();
}

// The kind of a dial-up link, or nullptr for a link that cannot count.
// Mobile broadband: a raw-IP link, or any link whose driver calls its device a
// WWAN one (modems in Ethernet or tun-like mode). Tun VPNs and WireGuard have
// neither mark.
const char* dialup_kind(const SeenLink& link) {
    if (link.type == ARPHRD_PPP) return "ppp";
    if (link.type == ARPHRD_RAWIP || link.wwan) return "wwan";
    return nullptr;
}

// Whether an up link of another type is a WWAN device; its uevent file is
// read only when the last look at that index found another name or type.
// std::nullopt, with the reason in failure, when it could not be read.
std::optional<bool> wwan_device(int index, const SeenLink& link,
                                const std::map<int, SeenLink>& seen, const std::string& net_class,
                                std::string& failure) {
    if (link.name.empty() || link.type == ARPHRD_PPP || link.type == ARPHRD_RAWIP ||
        link.type == ARPHRD_LOOPBACK)
        return false;
    const auto known = seen.find(index);
    if (known != seen.end() && known->second.name == link.name && known->second.type == link.type)
        return known->second.wwan;
    const std::optional<bool> wwan = says_wwan(net_class + '/' + link.name + "/uevent");
    if (!wwan) {
        const int error = errno;
        failure = "uevent of " + link.name + ": " + error_text(error);
    }
    return wwan;
}

// A link without a peer repeats its own address there; on a link that is
// not point-to-point the field holds the broadcast address.
void set_address(SeenLink& link, std::string local, const std::string& peer, bool point_to_point) {
    link.remote_ip = point_to_point && peer != local ? peer : std::string();
    link.local_ip = std::move(local);
}

// The one dial-up link among the up links, with its first IPv4 address; empty
// when there is none, more than one, or no address yet.
ConnectionInfo connection_among(const std::map<int, SeenLink>& links) {
    const SeenLink* dialup = nullptr;
    const char* kind = nullptr;
    int count = 0;
    for (const auto& entry : links) {
        const char* this_kind = dialup_kind(entry.second);
        if (!this_kind) continue;
        dialup = &entry.second;
        kind = this_kind;
        ++count;
    }
    // Two connections at once count as none, as the service answers then.
    if (count != 1 || dialup->local_ip.empty()) return ConnectionInfo{}; // or still negotiated
    ConnectionInfo info;
    info.interface_name = dialup->name;
    info.local_ip = dialup->local_ip;
    info.remote_ip = dialup->remote_ip;
    info.kind = kind;
    return info;
}

// The one dial-up link that is up, with its first IPv4 address, from a look at
// every link; seen becomes the up links found. std::nullopt, with the reason
// in failure, when the links could not be looked at.
std::optional<ConnectionInfo> find_connection(const std::string& net_class,
                                              std::map<int, SeenLink>& seen, std::string& failure) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        failure = "getifaddrs: " + error_text(errno);
        return std::nullopt;
    }
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
    Fd probe(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (probe.fd < 0) {
        failure = "socket: " + error_text(errno);
        return std::nullopt;
    }

    // A dial-up connection is a link that is up and of type PPP, or a mobile
    // broadband link. Its operational state is often "unknown", so
    // IFF_RUNNING is not asked for, and the name says nothing: links can be
    // renamed. Links are told apart by index, so a labelled second address is
    // not a second link.
    std::map<int, Link> links;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!(a->ifa_flags & IFF_UP)) continue;
        const int index = link_index(*a, probe.fd);
        if (index <= 0) continue;
        Link& link = links[index];
        const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
        if (family == AF_INET) {
            if (!link.ipv4) link.ipv4 = a;
        } else if (family != AF_INET6 && link.name.empty()) {
            link.name = a->ifa_name;
            link.type = link_type(*a, probe.fd);
        }
    }
    probe.reset();

    std::map<int, SeenLink> now;
    for (const auto& [index, link] : links) {
        if (link.name.empty()) continue;
        SeenLink facts;
        facts.name = link.name;
        facts.type = link.type;
        const std::optional<bool> wwan = wwan_device(index, facts, seen, net_class, failure);
        if (!wwan) return std::nullopt;
        facts.wwan = *wwan;
        if (dialup_kind(facts) && link.ipv4)
            set_address(facts, ipv4_text(link.ipv4->ifa_addr), ipv4_text(link.ipv4->ifa_dstaddr),
                        link.ipv4->ifa_flags & IFF_POINTOPOINT);
        now.emplace(index, std::move(facts));
    }
    seen = std::move(now);
    return connection_among(seen);
}

// Asks the kernel about one link at a time, over a routing socket of its own.
class RouteQuery {
public:
    RouteQuery() : FFd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE)) {
        // Lets an address request name one link; a kernel without it answers
        // for every link, and the others are passed over.
        const int on = 1;
        if (FFd.fd >= 0) setsockopt(FFd.fd, SOL_NETLINK, NETLINK_GET_STRICT_CHK, &on, sizeof on);
    }
    bool ready() const { return FFd.fd >= 0; }

    // Sends the request and hands each message of the answer to take: the
    // kernel's error number, 0 when none, or std::nullopt with the reason in
    // failure. The kernel answers before the request returns, so the socket
    // never waits: an answer not there is a failed one.
    template <class Take>
    std::optional<int> ask(nlmsghdr& request, Take&& take, std::string& failure) {
        request.nlmsg_seq = ++FSequence;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (sendto(FFd.fd, &request, request.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                   sizeof kernel) < 0) {
            failure = "netlink request: " + error_text(errno);
            return std::nullopt;
        }
        const bool dump = request.nlmsg_flags & NLM_F_DUMP;
        for (;;) {
            alignas(nlmsghdr) char buffer[32768];
            sockaddr_nl from{};
            socklen_t from_size = sizeof from;
            const ssize_t n = recvfrom(FFd.fd, buffer, sizeof buffer, MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &from_size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = "netlink answer: " + error_text(errno);
                return std::nullopt;
            }
            if (std::size_t(n) > sizeof buffer) {
                failure = "netlink answer: " + error_text(EMSGSIZE);
                return std::nullopt;
            }
            if (from.nl_pid != 0) continue;
            int length = int(n);
            for (auto* m = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(m, length);
                 m = NLMSG_NEXT(m, length)) {
                if (m->nlmsg_seq != request.nlmsg_seq) continue;
                if (m->nlmsg_type == NLMSG_ERROR || m->nlmsg_type == NLMSG_DONE) {
                    if (m->nlmsg_len < NLMSG_LENGTH(sizeof(int))) {
                        if (m->nlmsg_type == NLMSG_DONE) return 0;
                        failure = "netlink answer: " + error_text(EBADMSG);
                        return std::nullopt;
                    }
                    int error = 0;
                    std::memcpy(&error, NLMSG_DATA(m), sizeof error);
                    return -error;
                }
                take(*m);
                if (!dump) return 0;
            }
        }
    }

private:
    Fd FFd;
    std::uint32_t FSequence = 0;
};

// What the kernel says of one link now.
struct LinkNow {
    bool found = false;
    std::string name;
    int type = -1;
    unsigned flags = 0;
};

// A link's first IPv4 address as getifaddrs() gives it: the local address,
// and in the field it shares between a peer and a broadcast address, the
// broadcast address, else the address that a local one came beside.
struct AddressNow {
    bool found = false;
    std::optional<in_addr> local, peer;
};

void read_address(const nlmsghdr& message, int index, AddressNow& address) {
    if (address.found || message.nlmsg_type != RTM_NEWADDR ||
        message.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
        return;
    const auto* head = static_cast<const ifaddrmsg*>(NLMSG_DATA(&message));
    if (head->ifa_family != AF_INET || int(head->ifa_index) != index) return;
    address.found = true;
    int room = int(IFA_PAYLOAD(&message));
    for (const rtattr* a = IFA_RTA(head); RTA_OK(a, room); a = RTA_NEXT(a, room)) {
        if (RTA_PAYLOAD(a) != sizeof(in_addr)) continue;
        in_addr value{};
        std::memcpy(&value, RTA_DATA(a), sizeof value);
        if (a->rta_type == IFA_ADDRESS) {
            (address.local ? address.peer : address.local) = value;
        } else if (a->rta_type == IFA_LOCAL) {
            if (address.local) address.peer = address.local;
            address.local = value;
        } else if (a->rta_type == IFA_BROADCAST) {
            address.peer = value;
        }
    }
}

std::string ipv4_text(const std::optional<in_addr>& address) {
    if (!address) return {};
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr = *address;
    return ipv4_text(reinterpret_cast<const sockaddr*>(&in));
}

// More reported links than this are looked at together: a burst of them, such
// as links made by the hundred, costs less in one look at every link.
constexpr std::size_t most_looked_at_alone = 32;

} // namespace

LinuxConnectionSource::LinuxConnectionSource(std::string net_class)
    : FNetClass(std::move(net_class)) {}

LinuxConnectionSource::~LinuxConnectionSource() {
    delete FNotifier; // outside its signals here
    FNotifier = nullptr;
    stop_listening();
}

void LinuxConnectionSource::watch(std::function<void()> on_change) {
    FOnChange = std::move(on_change);
    if (!FOnChange) {
        stop_listening();
        return;
    }
    if (FNetlink >= 0) return;
    FNetlink = open_notifications();
    if (FNetlink < 0) {
        qCInfo(lc_detector, "no link notifications, polling once a second only: %s",
               error_text(errno).c_str());
        return;
    }
    FNotifier = new QSocketNotifier(FNetlink, QSocketNotifier::Read);
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier,
                     [this] { read_notifications(); });
}

void LinuxConnectionSource::stop_listening() {
    if (FNotifier) {
        FNotifier->setEnabled(false);
        FNotifier->deleteLater(); // this may run inside one of its signals
        FNotifier = nullptr;
    }
    if (FNetlink >= 0) close(FNetlink);
    FNetlink = -1;
    FKnown = false;
    links_lost();
}

// Unread reports: only a look at every link can tell what they said.
void LinuxConnectionSource::links_lost() {
    FLinksFollowed = false;
    FReported.clear();
}

// Reads everything queued. A report from the kernel, or the loss of some,
// makes the kept answer stale; true when there was one.
bool LinuxConnectionSource::drain() {
    bool changed = false;
    for (;;) {
        alignas(nlmsghdr) char buffer[32768];
        sockaddr_nl from{};
        socklen_t from_size = sizeof from;
        const ssize_t n = recvfrom(FNetlink, buffer, sizeof buffer, MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &from_size);
        if (n > 0) {
            // Only the kernel speaks for the kernel; other processes can reach
            // this socket too.
            if (from.nl_pid != 0) continue;
            if (std::size_t(n) > sizeof buffer) {
                links_lost(); // a report cut short
                changed = true;
            } else if (note_reports(buffer, std::size_t(n))) {
                changed = true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOBUFS) {
            links_lost();
            changed = true;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            qCInfo(lc_detector, "link notifications stopped, polling once a second only: %s",
                   error_text(errno).c_str());
            stop_listening();
        }
        break;
    }
    if (changed) FKnown = false;
    return changed;
}

// Whether any report in a datagram from the kernel may change the answer: one
// about a link that can be a dial-up one, or that was one at the last look, or
// about a link never looked at; those links are noted for the next look.
// Reports about links that cannot count (down and unknown, the loopback, an
// Ethernet-like link that is no modem) are left alone, so many busy links
// cost no look each. A link deleted, renamed or given another type is
// forgotten: its index may come back as another device.
bool LinuxConnectionSource::note_reports(const void* data, std::size_t size) {
    bool changed = false;
    const auto reported = [&](int index) {
        FReported.insert(index);
        changed = true;
    };
    auto* message = static_cast<const nlmsghdr*>(data);
    int length = int(size);
    for (; NLMSG_OK(message, length); message = NLMSG_NEXT(message, length)) {
        const std::uint16_t kind = message->nlmsg_type;
        if (kind == RTM_NEWLINK || kind == RTM_DELLINK) {
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
                links_lost();
                changed = true;
                continue;
            }
            const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
            std::string name;
            int room = int(IFLA_PAYLOAD(message));
            for (const rtattr* a = IFLA_RTA(link); RTA_OK(a, room); a = RTA_NEXT(a, room))
                if (a->rta_type == IFLA_IFNAME)
                    name.assign(static_cast<const char*>(RTA_DATA(a)),
                                strnlen(static_cast<const char*>(RTA_DATA(a)), RTA_PAYLOAD(a)));
            const auto known = FLinks.find(link->ifi_index);
            if (link->ifi_type == ARPHRD_PPP || link->ifi_type == ARPHRD_RAWIP ||
                (known != FLinks.end() && dialup_kind(known->second))) {
                reported(link->ifi_index);
                continue;
            }
            if (known != FLinks.end()) {
                if (kind == RTM_NEWLINK && known->second.name == name &&
                    known->second.type == link->ifi_type)
                    continue; // up or down, it is still no modem
                FLinks.erase(known);
            }
            if (kind == RTM_DELLINK || !(link->ifi_flags & IFF_UP)) continue;
            if (link->ifi_type == ARPHRD_LOOPBACK) continue;
            reported(link->ifi_index); // up, and its device type not read yet
        } else if (kind == RTM_NEWADDR || kind == RTM_DELADDR) {
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) {
                links_lost();
                changed = true;
                continue;
            }
            const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(message));
            const int index = int(address->ifa_index);
            const auto known = FLinks.find(index);
            if (known != FLinks.end() && !dialup_kind(known->second)) continue;
            reported(index);
        } else if (kind == NLMSG_ERROR || kind == NLMSG_OVERRUN) {
            links_lost();
            changed = true;
        }
    }
    return changed;
}

// A look at the links reported since the last look, the others kept as they
// were; std::nullopt, with the reason in failure, when one could not be asked
// about.
std::optional<ConnectionInfo> LinuxConnectionSource::look_at_reported(std::string& failure) {
    RouteQuery query;
    if (!query.ready()) {
        failure = "socket: " + error_text(errno);
        return std::nullopt;
    }
    for (const int index : FReported) {
        struct {
            nlmsghdr header;
            ifinfomsg link;
        } ask_link{};
        ask_link.header.nlmsg_len = sizeof ask_link;
        ask_link.header.nlmsg_type = RTM_GETLINK;
        ask_link.header.nlmsg_flags = NLM_F_REQUEST;
        ask_link.link.ifi_family = AF_UNSPEC;
        ask_link.link.ifi_index = index;
        LinkNow link;
        const auto read_link = [&](const nlmsghdr& m) {
            if (m.nlmsg_type != RTM_NEWLINK || m.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
                return;
            const auto* head = static_cast<const ifinfomsg*>(NLMSG_DATA(&m));
            if (head->ifi_index != index) return;
            link.found = true;
            link.type = head->ifi_type;
            link.flags = head->ifi_flags;
            int room = int(IFLA_PAYLOAD(&m));
            for (const rtattr* a = IFLA_RTA(head); RTA_OK(a, room); a = RTA_NEXT(a, room))
                if (a->rta_type == IFLA_IFNAME)
                    link.name.assign(
                        static_cast<const char*>(RTA_DATA(a)),
                        strnlen(static_cast<const char*>(RTA_DATA(a)), RTA_PAYLOAD(a)));
        };
        std::optional<int> error = query.ask(ask_link.header, read_link, failure);
        if (!error) return std::nullopt;
        if (*error == ENODEV) { // gone since it was reported
            FLinks.erase(index);
            continue;
        }
        if (*error != 0 || !link.found) {
            failure = "link " + std::to_string(index) + ": " + error_text(*error ? *error : ENOMSG);
            return std::nullopt;
        }
        if (!(link.flags & IFF_UP) || link.name.empty()) {
            FLinks.erase(index);
            continue;
        }
        SeenLink facts;
        facts.name = std::move(link.name);
        facts.type = link.type;
        const std::optional<bool> wwan = wwan_device(index, facts, FLinks, FNetClass, failure);
        if (!wwan) return std::nullopt;
        facts.wwan = *wwan;
        if (dialup_kind(facts)) {
            struct {
                nlmsghdr header;
                ifaddrmsg address;
            } ask_address{};
            ask_address.header.nlmsg_len = sizeof ask_address;
            ask_address.header.nlmsg_type = RTM_GETADDR;
            ask_address.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
            ask_address.address.ifa_family = AF_INET;
            ask_address.address.ifa_index = unsigned(index);
            AddressNow address;
            error = query.ask(
                ask_address.header, [&](const nlmsghdr& m) { read_address(m, index, address); },
                failure);
            if (!error) return std::nullopt;
            if (*error == ENODEV) {
                FLinks.erase(index);
                continue;
            }
            if (*error != 0) {
                failure = "addresses of " + facts.name + ": " + error_text(*error);
                return std::nullopt;
            }
            if (address.found)
                set_address(facts, ipv4_text(address.local), ipv4_text(address.peer),
                            link.flags & IFF_POINTOPOINT);
        }
        FLinks[index] = std::move(facts);
    }
    return connection_among(FLinks);
}

// A burst of changes read at once makes one call.
void LinuxConnectionSource::read_notifications() {
    if (!drain() || !FOnChange) return;
    const std::function<void()> on_change = FOnChange; // it may watch anew
    on_change();
}

// While the kernel reports every change, the last answer holds until the next
// report: a quiet poll reads an empty socket instead of asking for every link.
// Reports are queued before the change returns to whoever made it, and the
// queue is read before the kernel is asked, so no change is missed; then only
// the links reported are asked about, unless reports were lost or the links
// were never looked at while listening. A look that fails keeps nothing, so
// the next poll looks at every link again.
std::optional<std::string> LinuxConnectionSource::address() {
    if (FNetlink >= 0) drain();
    if (FKnown && FNetlink >= 0) return FInfo.local_ip;
    std::string failure;
    std::optional<ConnectionInfo> found;
    if (FNetlink >= 0 && FLinksFollowed && !FReported.empty() &&
        FReported.size() <= most_looked_at_alone)
        found = look_at_reported(failure);
    FReported.clear();
    if (!found) found = find_connection(FNetClass, FLinks, failure);
    if (!found) {
        if (!FLookFailing)
            qCInfo(lc_detector, "cannot look at the links, the connection stays as it was: %s",
                   failure.c_str());
        FLookFailing = true;
        FKnown = false;
        FLinksFollowed = false;
        return std::nullopt;
    }
    if (FLookFailing) qCInfo(lc_detector, "looking at the links again");
    FLookFailing = false;
    FInfo = std::move(*found);
    FKnown = FNetlink >= 0;
    FLinksFollowed = FNetlink >= 0;
    return FInfo.local_ip;
}

} // namespace bkt
