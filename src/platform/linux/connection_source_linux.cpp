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

// The one dial-up link that is up, with its first IPv4 address; empty when
// there is none, more than one, or no address yet. std::nullopt, with the
// reason in failure, when the links could not be looked at.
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

    // Mobile broadband: a raw-IP link, or any link whose driver calls its
    // device a WWAN one (modems in Ethernet or tun-like mode). Tun VPNs and
    // WireGuard have neither mark.
    const Link* dialup = nullptr;
    const char* kind = nullptr;
    int count = 0;
    std::map<int, SeenLink> now;
    for (const auto& [index, link] : links) {
        const char* this_kind = nullptr;
        SeenLink facts{link.name, link.type, false};
        if (link.type == ARPHRD_PPP) {
            this_kind = "ppp";
        } else if (link.type == ARPHRD_RAWIP) {
            this_kind = "wwan";
        } else if (!link.name.empty() && link.type != ARPHRD_LOOPBACK) {
            const auto known = seen.find(index);
            if (known != seen.end() && known->second.name == link.name &&
                known->second.type == link.type) {
                facts.wwan = known->second.wwan;
            } else {
                const std::optional<bool> wwan = says_wwan(net_class + '/' + link.name + "/uevent");
                if (!wwan) {
                    const int error = errno;
                    failure = "uevent of " + link.name + ": " + error_text(error);
                    return std::nullopt;
                }
                facts.wwan = *wwan;
            }
            if (facts.wwan) this_kind = "wwan";
        }
        if (!link.name.empty()) now.emplace(index, std::move(facts));
        if (!this_kind) continue;
        dialup = &link;
        kind = this_kind;
        ++count;
    }
    seen = std::move(now);
    // Two connections at once count as none, as the service answers then.
    if (count != 1 || !dialup->ipv4) return ConnectionInfo{}; // or the address is still negotiated

    const ifaddrs& entry = *dialup->ipv4;
    const std::string local = ipv4_text(entry.ifa_addr);
    if (local.empty()) return ConnectionInfo{};
    ConnectionInfo info;
    info.interface_name = dialup->name;
    info.local_ip = local;
    info.kind = kind;
    // A link without a peer repeats its own address there; on a link that is
    // not point-to-point the field holds the broadcast address.
    if (entry.ifa_flags & IFF_POINTOPOINT) {
        const std::string peer = ipv4_text(entry.ifa_dstaddr);
        if (peer != local) info.remote_ip = peer;
    }
    return info;
}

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
}

// Reads everything queued. A report from the kernel, or the loss of some,
// makes the kept answer stale; true when there was one.
bool LinuxConnectionSource::drain() {
    bool changed = false;
    for (;;) {
        alignas(nlmsghdr) char buffer[8192];
        sockaddr_nl from{};
        socklen_t from_size = sizeof from;
        const ssize_t n = recvfrom(FNetlink, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &from_size);
        if (n > 0) {
            // Only the kernel speaks for the kernel; other processes can reach
            // this socket too.
            if (from.nl_pid == 0 && !changed) changed = report_counts(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOBUFS) {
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
// about a link never looked at. Reports about links that cannot count (down
// and unknown, the loopback, an Ethernet-like link that is no modem) are
// left alone, so many busy links cost no look each.
bool LinuxConnectionSource::report_counts(const void* data, std::size_t size) {
    auto* message = static_cast<const nlmsghdr*>(data);
    int length = int(size);
    for (; NLMSG_OK(message, length); message = NLMSG_NEXT(message, length)) {
        const std::uint16_t kind = message->nlmsg_type;
        if (kind == RTM_NEWLINK || kind == RTM_DELLINK) {
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return true;
            const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
            if (link->ifi_type == ARPHRD_PPP || link->ifi_type == ARPHRD_RAWIP) return true;
            std::string name;
            int room = int(IFLA_PAYLOAD(message));
            for (const rtattr* a = IFLA_RTA(link); RTA_OK(a, room); a = RTA_NEXT(a, room))
                if (a->rta_type == IFLA_IFNAME)
                    name.assign(static_cast<const char*>(RTA_DATA(a)),
                                strnlen(static_cast<const char*>(RTA_DATA(a)), RTA_PAYLOAD(a)));
            const auto known = FLinks.find(link->ifi_index);
            const bool same = known != FLinks.end() && known->second.name == name &&
                              known->second.type == link->ifi_type;
            if (known != FLinks.end() && (known->second.wwan || !same)) return true;
            if (link->ifi_type == ARPHRD_LOOPBACK) continue;
            if (kind == RTM_DELLINK || !(link->ifi_flags & IFF_UP)) continue;
            if (!same) return true; // up, and its device type not read yet
        } else if (kind == RTM_NEWADDR || kind == RTM_DELADDR) {
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return true;
            const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(message));
            const auto known = FLinks.find(int(address->ifa_index));
            if (known == FLinks.end()) return true;
            const SeenLink& link = known->second;
            if (link.wwan || link.type == ARPHRD_PPP || link.type == ARPHRD_RAWIP) return true;
        } else if (kind == NLMSG_ERROR || kind == NLMSG_OVERRUN) {
            return true;
        }
    }
    return false;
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
// queue is read before the kernel is asked, so no change is missed. A look
// that fails keeps nothing, so the next poll looks again.
std::optional<std::string> LinuxConnectionSource::address() {
    if (FNetlink >= 0) drain();
    if (FKnown && FNetlink >= 0) return FInfo.local_ip;
    std::string failure;
    std::optional<ConnectionInfo> found = find_connection(FNetClass, FLinks, failure);
    if (!found) {
        if (!FLookFailing)
            qCInfo(lc_detector, "cannot look at the links, the connection stays as it was: %s",
                   failure.c_str());
        FLookFailing = true;
        FKnown = false;
        return std::nullopt;
    }
    if (FLookFailing) qCInfo(lc_detector, "looking at the links again");
    FLookFailing = false;
    FInfo = std::move(*found);
    FKnown = FNetlink >= 0;
    return FInfo.local_ip;
}

} // namespace bkt
