// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_source_linux.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace bkt {

namespace {

// The link type of an interface. getifaddrs() carries it only for links with
// a hardware address, and a PPP link has none, so the kernel is asked.
int link_type(const ifaddrs& entry, int probe) {
    if (entry.ifa_addr && entry.ifa_addr->sa_family == AF_PACKET)
        return reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr)->sll_hatype;
    ifreq req{};
    std::strncpy(req.ifr_name, entry.ifa_name, IFNAMSIZ - 1);
    if (probe < 0 || ioctl(probe, SIOCGIFHWADDR, &req) != 0) return -1;
    return req.ifr_hwaddr.sa_family;
}

} // namespace

std::string LinuxConnectionSource::address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    // A dial-up connection is a link of type PPP that is up. Its operational
    // state is often "unknown", so IFF_RUNNING is not asked for, and the name
    // says nothing: links can be renamed.
    std::set<std::string> seen;
    std::string link;
    int links = 0;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!(a->ifa_flags & IFF_UP) || !seen.insert(a->ifa_name).second) continue;
        if (link_type(*a, probe) != ARPHRD_PPP) continue;
        link = a->ifa_name;
        ++links;
    }
    if (probe >= 0) close(probe);
    // Two connections at once count as none, as the service answers then.
    if (links != 1) return {};

    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || link != a->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return {};
        return text;
    }
    return {}; // up, but the address is still being negotiated
}

} // namespace bkt
