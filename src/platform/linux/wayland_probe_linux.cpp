// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_probe_linux.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace bkt {

namespace {

// Object ids of this probe's own connection: the display is always 1; the
// registry and the sync's callback are the ids the requests name.
constexpr std::uint32_t display_id = 1;
constexpr std::uint32_t registry_id = 2;
constexpr std::uint32_t callback_id = 3;
// Requests of wl_display, and the first event of each object.
constexpr std::uint32_t sync_request = 0;
constexpr std::uint32_t get_registry_request = 1;
constexpr std::uint32_t first_event = 0; // error, global, done
// A message is at most this long in the protocol.
constexpr std::size_t max_message = 4096;

std::uint32_t word_at(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// The interface a registry's global event names, if the event is whole.
std::optional<std::string> global_interface(const std::vector<unsigned char>& bytes,
                                            std::size_t start, std::size_t size) {
    // name, then the string's length with its closing zero, then the string.
    if (size < 16) return std::nullopt;
    const std::uint32_t length = word_at(bytes, start + 12);
    if (length == 0 || length > size - 16) return std::nullopt;
    const char* text = reinterpret_cast<const char*>(bytes.data() + start + 16);
    if (text[length - 1] != '\0') return std::nullopt;
    return std::string(text, length - 1);
}

} // namespace

std::optional<bool> wayland_offers(int fd, const std::string& interface, int timeout_ms) {
    const std::uint32_t requests[] = {display_id, (12u << 16) | get_registry_request, registry_id,
                                      display_id, (12u << 16) | sync_request,         callback_id};
    if (::send(fd, requests, sizeof requests, MSG_NOSIGNAL) != ssize_t(sizeof requests))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<unsigned char> bytes;
    bool offered = false;
    for (;;) {
        // Each whole message in what has come so far.
        std::size_t at = 0;
        while (bytes.size() - at >= 8) {
            const std::uint32_t object = word_at(bytes, at);
            const std::uint32_t size = word_at(bytes, at + 4) >> 16;
            const std::uint32_t opcode = word_at(bytes, at + 4) & 0xffff;
            if (size < 8 || size % 4 != 0 || size > max_message) return std::nullopt;
            if (bytes.size() - at < size) break;
            if (object == display_id && opcode == first_event) return std::nullopt; // an error
            if (object == callback_id && opcode == first_event) return offered;
            if (object == registry_id && opcode == first_event) {
                const std::optional<std::string> name = global_interface(bytes, at, size);
                if (!name) return std::nullopt;
                offered = offered || *name == interface;
            }
            at += size;
        }
        bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return std::nullopt;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        unsigned char chunk[max_message];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

int connect_to_wayland() {
    if (std::getenv("WAYLAND_SOCKET")) return -1;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display) return -1;
    std::string path = display;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return -1;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace bkt
