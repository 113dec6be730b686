// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the remote access service in tests: a rasapi32.dll with the
// two calls the program makes, answering from the file that %BKT_RAS_STATE%
// names: "up ADDRESS" (one connection with that PPP address), "negotiating"
// (one connection whose PPP projection is not ready), "two" (two connections);
// anything else, or no file, is no connection.
#include "platform/windows/ras_records.h"

#include <cstdio>
#include <string>

namespace {

std::string ras_state() {
    char path[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("BKT_RAS_STATE", path, MAX_PATH)) return {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return {};
    char text[64] = "";
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    std::string state(text, length);
    while (!state.empty() && static_cast<unsigned char>(state.back()) <= ' ')
        state.pop_back();
    return state;
}

bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

constexpr DWORD error_invalid_size = 632;
constexpr DWORD error_projection_not_complete = 730;

} // namespace

extern "C" __declspec(dllexport) DWORD WINAPI
    RasEnumConnectionsA(bkt::ras::RASCONNA* connections, DWORD* size, DWORD* count) {
    const std::string state = ras_state();
    *count = 0;
    if (state == "two") {
        *count = 2;
        *size = 2 * sizeof *connections;
        return bkt::ras::ERROR_BUFFER_TOO_SMALL;
    }
    if (!starts_with(state, "up ") && state != "negotiating") return 0;
    if (*size < sizeof *connections || connections->dwSize != sizeof *connections)
        return error_invalid_size;
    connections->hrasconn = reinterpret_cast<HANDLE>(0x1234);
    std::snprintf(connections->szEntryName, sizeof connections->szEntryName, "%s",
                  "Otthoni beh\xEDv\xE1s"); // Windows-1250, as the service names it
    *count = 1;
    return 0;
}

extern "C" __declspec(dllexport) DWORD WINAPI
    RasGetProjectionInfoA(HANDLE, DWORD projection, void* record, DWORD* size) {
    const std::string state = ras_state();
    if (projection != bkt::ras::RASP_PppIp || !starts_with(state, "up "))
        return error_projection_not_complete;
    auto* ip = static_cast<bkt::ras::RASPPPIPA*>(record);
    if (*size < sizeof *ip || ip->dwSize != sizeof *ip) return error_invalid_size;
    ip->dwError = 0;
    std::snprintf(ip->szIpAddress, sizeof ip->szIpAddress, "%s", state.c_str() + 3);
    return 0;
}
