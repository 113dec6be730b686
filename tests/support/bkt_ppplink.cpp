// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a network link of type PPP, as a dial-up daemon would, and keeps its
// carrier while standard input stays open:
//   bkt_ppplink NAME [ppp|rawip|tun|ether]
// rawip makes a link of type RAWIP, as the drivers of some mobile-broadband
// modems do; tun leaves the tun device's own type (NONE), as a VPN has it;
// ether makes an Ethernet-type link (a tap device).
// Prints "ready" once the link exists. Exits 77 when /dev/net/tun cannot be used.
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    const char* type = argc < 3 ? "ppp" : argv[2];
    const bool ppp = !std::strcmp(type, "ppp");
    const bool rawip = !std::strcmp(type, "rawip");
    const bool ether = !std::strcmp(type, "ether");
    const bool known = ppp || rawip || ether || !std::strcmp(type, "tun");
    if (argc < 2 || argc > 3 || std::strlen(argv[1]) >= IFNAMSIZ || !known) {
        std::fprintf(stderr, "usage: bkt_ppplink NAME [ppp|rawip|tun|ether]\n");
        return 2;
    }
    const int fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bkt_ppplink: /dev/net/tun: %s\n", std::strerror(errno));
        return 77;
    }
    ifreq req{};
    req.ifr_flags = (ether ? IFF_TAP : IFF_TUN) | IFF_NO_PI;
    std::strncpy(req.ifr_name, argv[1], IFNAMSIZ - 1);
    if (ioctl(fd, TUNSETIFF, &req) < 0) {
        std::fprintf(stderr, "bkt_ppplink: TUNSETIFF %s: %s\n", argv[1], std::strerror(errno));
        return errno == EPERM ? 77 : 1;
    }
    // The link type can change only while the link is down, so before anyone
    // brings it up.
    const unsigned long link_type = ppp ? ARPHRD_PPP : ARPHRD_RAWIP;
    if ((ppp || rawip) && ioctl(fd, TUNSETLINK, link_type) < 0) {
        std::fprintf(stderr, "bkt_ppplink: TUNSETLINK: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // The link lives as long as the descriptor: until standard input closes.
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
