// SPDX-License-Identifier: GPL-3.0-or-later
// The remote access service's records in their Windows 95 / NT 4.0 layouts.
// The SDK headers of today declare only the newest, larger layouts, which old
// systems reject, so these are declared here from their byte layouts.
#pragma once

#include <windows.h>

#include <cstddef>

namespace bkt::ras {

inline constexpr DWORD RASP_PppIp = 0x8021;
inline constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;

#pragma pack(push, 4)

// One active connection, 412 bytes in a 32-bit build.
struct RASCONNA {
    DWORD dwSize;
    HANDLE hrasconn;
    CHAR szEntryName[256 + 1];
    CHAR szDeviceType[16 + 1];
    CHAR szDeviceName[128 + 1];
};

// The PPP IP projection of a connection, 24 bytes.
struct RASPPPIPA {
    DWORD dwSize;
    DWORD dwError;
    CHAR szIpAddress[15 + 1];
};

#pragma pack(pop)

#if !defined(_WIN64)
static_assert(sizeof(RASCONNA) == 412);
static_assert(offsetof(RASCONNA, hrasconn) == 4);
static_assert(offsetof(RASCONNA, szEntryName) == 8);
static_assert(offsetof(RASCONNA, szDeviceType) == 265);
static_assert(offsetof(RASCONNA, szDeviceName) == 282);
#endif
static_assert(sizeof(RASPPPIPA) == 24);
static_assert(offsetof(RASPPPIPA, dwError) == 4);
static_assert(offsetof(RASPPPIPA, szIpAddress) == 8);

using RasEnumConnectionsA_fn = DWORD(WINAPI*)(RASCONNA* connections, DWORD* size, DWORD* count);
using RasGetProjectionInfoA_fn = DWORD(WINAPI*)(HANDLE connection, DWORD projection, void* record,
                                                DWORD* size);

// The two calls of the service the connection source makes; none where the
// service is not installed.
struct RasApi {
    RasEnumConnectionsA_fn enum_connections = nullptr;
    RasGetProjectionInfoA_fn projection_info = nullptr;
};

} // namespace bkt::ras
