// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_source_windows.h"

#include "platform/windows/text_windows.h"
#include "ras_records.h"

namespace bkt {

namespace {

// A machine without the service installed has no connections; the library
// is looked up once and kept for the life of the process.
const ras::RasApi& system_ras_api() {
    static const ras::RasApi api = [] {
        ras::RasApi a;
        // The system's own, never a file of that name beside the program.
        if (HMODULE lib = LoadLibraryExA("rasapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            a.enum_connections = reinterpret_cast<ras::RasEnumConnectionsA_fn>(
                reinterpret_cast<void*>(GetProcAddress(lib, "RasEnumConnectionsA")));
            a.projection_info = reinterpret_cast<ras::RasGetProjectionInfoA_fn>(
                reinterpret_cast<void*>(GetProcAddress(lib, "RasGetProjectionInfoA")));
        }
        return a;
    }();
    return api;
}

} // namespace

std::optional<std::string> WindowsConnectionSource::address() {
    FInfo = {};
    const ras::RasApi& api = FApi ? *FApi : system_ras_api();
    // Without the service nobody can be asked: that says nothing of a link.
    if (!api.enum_connections || !api.projection_info) return std::nullopt;

    // Room for one record only: with two connections the service answers
    // ERROR_BUFFER_TOO_SMALL, which counts as none.
    ras::RASCONNA connection{};
    connection.dwSize = sizeof connection;
    DWORD size = sizeof connection;
    DWORD count = 0;
    // Every answer of the service counts: none, two or a failed projection is
    // no connection, so a detector that saw one sees it go.
    if (api.enum_connections(&connection, &size, &count) != 0 || count == 0) return std::string();

    ras::RASPPPIPA projection{};
    projection.dwSize = sizeof projection;
    size = sizeof projection;
    if (api.projection_info(connection.hrasconn, ras::RASP_PppIp, &projection, &size) != 0)
        return std::string();
    // The service terminates the text; the last byte is cleared in case it did not.
    projection.szIpAddress[sizeof projection.szIpAddress - 1] = '\0';
    connection.szEntryName[sizeof connection.szEntryName - 1] = '\0';
    // The entry's name is in the system's ANSI code page; everything else
    // here keeps UTF-8. This projection's layout has no room for the server's
    // address.
    FInfo.interface_name = utf8_from_ansi(connection.szEntryName);
    FInfo.local_ip = projection.szIpAddress;
    FInfo.kind = "ppp";
    return FInfo.local_ip;
}

} // namespace bkt
