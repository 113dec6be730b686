// SPDX-License-Identifier: GPL-3.0-or-later
// Windows always has its notification area, and Qt draws its windows without
// a buffer choice to make.
#include "platform/desktop_session.h"

#include "app/log.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <windows.h>

#include <cstdio>

namespace bkt {

namespace {

bool g_has_stderr = false;

bool valid(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE;
}

// A console shows what WriteConsoleW gives it whatever its code page; a file
// or a pipe gets UTF-8.
void write_text(FILE* stream, DWORD which, const QString& text) {
    std::fflush(stream);
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (valid(handle) && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

void notify_desktop(const QString& summary, const QString&, std::function<void()> not_shown,
                    std::function<void()>) {
    qCInfo(lc_tray, "no desktop notification on this system: %ls", qUtf16Printable(summary));
    if (not_shown) not_shown();
}

std::string take_activation_token() {
    return {};
}

void activate_window(QWidget* window, const std::string&) {
    window->activateWindow();
}

bool compositor_places_windows() {
    return false;
}

void prefer_shared_memory_buffers() {}

void settle_buffer_choice() {}

void load_libraries_from_system() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void reach_console() {
    const bool out = valid(GetStdHandle(STD_OUTPUT_HANDLE));
    g_has_stderr = valid(GetStdHandle(STD_ERROR_HANDLE));
    // Redirected to a file or a pipe already: that is where the words go.
    if (out && g_has_stderr) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!g_has_stderr) std::freopen("CONOUT$", "w", stderr);
    g_has_stderr = true;
}

void tell_command_line_error(const QString& text) {
    if (g_has_stderr) {
        write_text(stderr, STD_ERROR_HANDLE, text + QLatin1Char('\n'));
        return;
    }
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"Bokarti",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void print_output(const QString& text) {
    write_text(stdout, STD_OUTPUT_HANDLE, text);
}

// The shell says at once whether a program took the document.
void open_document(const QUrl& url, const std::function<void(const QString& why)>& failed) {
    if (!QDesktopServices::openUrl(url)) failed(QStringLiteral("no program opens it"));
}

} // namespace bkt
