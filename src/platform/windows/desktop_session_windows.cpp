// SPDX-License-Identifier: GPL-3.0-or-later
// Windows always has its notification area, and Qt draws its windows without
// a buffer choice to make.
#include "platform/desktop_session.h"

#include "platform/log.h"

#include <windows.h>

#include <cstdio>

namespace bkt {

namespace {

bool g_has_stderr = false;

bool valid(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void notify_desktop(const QString& summary, const QString&) {
    qCInfo(lc_tray, "no desktop notification on this system: %ls", qUtf16Printable(summary));
}

void prefer_shared_memory_buffers() {}

void settle_buffer_choice() {}

void reach_console() {
    const bool out = valid(GetStdHandle(STD_OUTPUT_HANDLE));
    g_has_stderr = valid(GetStdHandle(STD_ERROR_HANDLE));
    // Redirected to a file or a pipe already: that is where the words go.
    if (out && g_has_stderr) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    SetConsoleOutputCP(CP_UTF8);
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!g_has_stderr) std::freopen("CONOUT$", "w", stderr);
    g_has_stderr = true;
}

void tell_command_line_error(const QString& text) {
    if (g_has_stderr) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"Bokarti",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace bkt
