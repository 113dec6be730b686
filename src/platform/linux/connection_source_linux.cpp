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

} // namespace

std::string LinuxConnectionSource::address() {
    FInfo = {};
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
    FInfo.interface_name = dialup->name;
    FInfo.local_ip = local;
    // A link without a peer repeats its own address there.
    if (entry.ifa_flags & IFF_POINTOPOINT) {
        const std::string peer = ipv4_text(entry.ifa_dstaddr);
        if (peer != local) FInfo.remote_ip = peer;
    }
    return local;
}

} // namespace bkt
