// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a network link of type PPP, as a dial-up daemon would, and keeps its
// carrier while standard input stays open:
//   bkt_ppplink NAME [ppp|tun]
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
    if (argc < 2 || std::strlen(argv[1]) >= IFNAMSIZ) {
        std::fprintf(stderr, "usage: bkt_ppplink NAME [ppp|tun]\n");
        return 2;
    }
    const bool ppp = argc < 3 || std::strcmp(argv[2], "tun") != 0;
    const int fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bkt_ppplink: /dev/net/tun: %s\n", std::strerror(errno));
        return 77;
    }
    ifreq req{};
    req.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(req.ifr_name, argv[1], IFNAMSIZ - 1);
    if (ioctl(fd, TUNSETIFF, &req) < 0) {
        std::fprintf(stderr, "bkt_ppplink: TUNSETIFF %s: %s\n", argv[1], std::strerror(errno));
        return errno == EPERM ? 77 : 1;
    }
    // The link type can change only while the link is down, so before anyone
    // brings it up.
    if (ppp && ioctl(fd, TUNSETLINK, static_cast<unsigned long>(ARPHRD_PPP)) < 0) {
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
