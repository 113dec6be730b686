// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_starter_windows.h"

#include "app/log.h"
#include "core/codepage.h"
#include "platform/windows/text_windows.h"

#include <QString>
#include <shellapi.h>

namespace bkt {

namespace {

// A stored text as the log shows it: its display form, quoted, with control
// characters as \xNN; backslashes stay as they are, being Windows' separators.
QString as_logged(const std::string& stored) {
    QString out = QStringLiteral("\"");
    for (const char32_t c : QString::fromStdString(display_text(stored)).toUcs4()) {
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out + QLatin1Char('"');
}

QString folder_shown(const std::string& directory) {
    return directory.empty() ? QStringLiteral("the current folder") : as_logged(directory);
}

// The system's own words for an error code.
QString system_error_text(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, length).trimmed() : QString();
    if (buffer) LocalFree(buffer);
    if (text.isEmpty()) text = QStringLiteral("error %1").arg(error);
    return text;
}

} // namespace

void WindowsProgramStarter::open(const std::string& path, const std::string& parameters,
                                 const std::string& directory) {
    // Empty texts go as empty strings, never as null pointers. The wide call
    // keeps names that the ANSI code page of the machine cannot spell.
    const std::wstring file = wide_text(path);
    const std::wstring wide_parameters = wide_text(parameters);
    const std::wstring folder = wide_text(directory);
    // Windows starts nothing in a folder that is not there; some shells start
    // the program elsewhere instead, so it is asked here.
    if (!folder.empty()) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            qCInfo(lc_launch).noquote()
                << "skipped" << as_logged(path) << "- no start folder" << as_logged(directory);
            record(skipped_event(FEntryName, SkipReason::NoStartFolder, directory));
            return;
        }
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Failures stay off the screen: the log says why.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = FOwner;
    info.lpVerb = L"Open";
    info.lpFile = file.c_str();
    info.lpParameters = wide_parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        qCInfo(lc_launch).noquote()
            << "skipped" << as_logged(path) << "- cannot be opened in"
            << folder_shown(directory) + QLatin1Char(':') << system_error_text(error);
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        record(skipped_event(FEntryName, missing ? SkipReason::Missing : SkipReason::CannotStart,
                             missing ? path : system_error_text(error).toStdString()));
        return;
    }
    if (info.hProcess) {
        qCInfo(lc_launch).noquote()
            << "started" << as_logged(path) << "in" << folder_shown(directory) << "as process"
            << GetProcessId(info.hProcess);
        record(started_event(FEntryName, path, long(GetProcessId(info.hProcess)), FEntryReason));
        CloseHandle(info.hProcess);
    } else {
        // A document or a link handed to a program that was already running.
        qCInfo(lc_launch).noquote()
            << "opened" << as_logged(path) << "in" << folder_shown(directory);
        record(started_event(FEntryName, path, 0, FEntryReason));
    }
}

} // namespace bkt
