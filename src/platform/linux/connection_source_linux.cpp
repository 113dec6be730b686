// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_source_linux.h"

#include "platform/log.h"

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>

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
    if (probe < 0 || ioctl(probe, SIOCGIFINDEX, &req) != 0) return 0;
    return req.ifr_ifindex;
}

// The link type of an interface. getifaddrs() carries it only for links with
// a hardware address, and a PPP link has none, so the kernel is asked.
int link_type(const ifaddrs& entry, int probe) {
    if (entry.ifa_addr && entry.ifa_addr->sa_family == AF_PACKET)
        return reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr)->sll_hatype;
    ifreq req = request_for(entry.ifa_name);
    if (probe < 0 || ioctl(probe, SIOCGIFHWADDR, &req) != 0) return -1;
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

// A socket that receives the kernel's notifications of link and IPv4 address
// changes, or -1 with errno set.
int open_notifications() {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The one dial-up link that is up, with its first IPv4 address; empty when
// there is none, more than one, or no address yet.
ConnectionInfo find_connection() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    // A dial-up connection is a link of type PPP that is up. Its operational
    // state is often "unknown", so IFF_RUNNING is not asked for, and the name
    // says nothing: links can be renamed. Links are told apart by index, so
    // a labelled second address is not a second link.
    std::map<int, Link> links;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!(a->ifa_flags & IFF_UP)) continue;
        const int index = link_index(*a, probe);
        if (index <= 0) continue;
        Link& link = links[index];
        const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
        if (family == AF_INET) {
            if (!link.ipv4) link.ipv4 = a;
        } else if (family != AF_INET6 && link.name.empty()) {
            link.name = a->ifa_name;
            link.type = link_type(*a, probe);
        }
    }
    if (probe >= 0) close(probe);

    const Link* dialup = nullptr;
    int count = 0;
    for (const auto& [index, link] : links) {
        if (link.type != ARPHRD_PPP) continue;
        dialup = &link;
        ++count;
    }
    // Two connections at once count as none, as the service answers then.
    if (count != 1 || !dialup->ipv4) return {}; // none, or the address is still negotiated

    const ifaddrs& entry = *dialup->ipv4;
    const std::string local = ipv4_text(entry.ifa_addr);
    if (local.empty()) return {};
    ConnectionInfo info;
    info.interface_name = dialup->name;
    info.local_ip = local;
    // A link without a peer repeats its own address there.
    if (entry.ifa_flags & IFF_POINTOPOINT) {
        const std::string peer = ipv4_text(entry.ifa_dstaddr);
        if (peer != local) info.remote_ip = peer;
    }
    return info;
}

} // namespace

LinuxConnectionSource::LinuxConnectionSource() = default;

LinuxConnectionSource::~LinuxConnectionSource() {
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
               std::strerror(errno));
        return;
    }
    FNotifier = std::make_unique<QSocketNotifier>(FNetlink, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                     [this] { read_notifications(); });
}

void LinuxConnectionSource::stop_listening() {
    FNotifier.reset();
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
            if (from.nl_pid == 0) changed = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOBUFS) {
            changed = true;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            qCInfo(lc_detector, "link notifications stopped, polling once a second only: %s",
                   std::strerror(errno));
            stop_listening();
        }
        break;
    }
    if (changed) FKnown = false;
    return changed;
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
// queue is read before the kernel is asked, so no change is missed.
std::string LinuxConnectionSource::address() {
    if (FNetlink >= 0) drain();
    if (!FKnown || FNetlink < 0) {
        FInfo = find_connection();
        FKnown = FNetlink >= 0;
    }
    return FInfo.local_ip;
}

} // namespace bkt
