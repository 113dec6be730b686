// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/autostart_windows.h"

#include <QFileInfo>
#include <windows.h>

namespace bkt {

namespace {

// Switches starting at login on and off through two registry values of one name under
// HKEY_CURRENT_USER: the command line under the Run key and Task Manager's switch under the
// approved key. Reads go through read_value, which keeps a missing value apart from one that
// cannot be read; enabled and follow_move build on that difference, while set only writes and
// deletes. Nothing read is cached, so a change made elsewhere shows at the next call.
const wchar_t value_name[] = L"Bokarti";

// The pointer reaches into `text` itself, so it holds only while that string lives unchanged. The
// cast fits because wchar_t is 16 bits wide on Windows.
const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// The value's bytes: none when it is missing, an error when it cannot be read.
LSTATUS read_value(const QString& key, DWORD types, std::optional<QByteArray>& bytes) {
    bytes.reset();
    DWORD size = 0;
    LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, wide(key), value_name, types, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return ERROR_SUCCESS;
    // The value may grow between the question for its size and the read. ERROR_MORE_DATA then
    // leaves the new size in `size` and the next round allocates that much; the fourth failed read
    // ends the loop.
    for (int attempt = 0; status == ERROR_SUCCESS || status == ERROR_MORE_DATA; ++attempt) {
        QByteArray data(qsizetype(size), '\0');
        status = RegGetValueW(HKEY_CURRENT_USER, wide(key), value_name, types, nullptr, data.data(),
                              &size);
        if (status == ERROR_SUCCESS) {
            data.resize(qsizetype(size));
            bytes = data;
            return status;
        }
        if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return ERROR_SUCCESS;
        if (attempt == 3) break;
    }
    return status;
}

// No text with ERROR_SUCCESS in `status` means the value is missing; with any other status it
// could not be read. RRF_NOEXPAND keeps %NAME% parts as written, which follow_move looks for.
std::optional<QString> run_value(const QString& key, LSTATUS& status) {
    std::optional<QByteArray> bytes;
    status = read_value(key, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, bytes);
    if (!bytes) return std::nullopt;
    QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(bytes->constData()),
                                           bytes->size() / qsizetype(sizeof(wchar_t)));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Deleting what is not there counts as done, so switching off twice succeeds.
LSTATUS remove_value(const QString& key) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, wide(key), value_name);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::string reason(const QString& key, LSTATUS status) {
    return "HKEY_CURRENT_USER\\" + key.toStdString() + ": error " + std::to_string(status);
}

} // namespace

WindowsAutostart::WindowsAutostart(QString run_key, QString approved_key, QString program)
    : FRunKey(std::move(run_key)), FApprovedKey(std::move(approved_key)),
      FProgram(std::move(program)) {}

// Any value under the name counts, another copy's or one the user wrote,
// unless Task Manager has it switched off.
std::optional<bool> WindowsAutostart::enabled() const {
    LSTATUS status = ERROR_SUCCESS;
    if (!run_value(FRunKey, status)) {
        if (status != ERROR_SUCCESS) return std::nullopt;
        return false;
    }
    std::optional<QByteArray> approval;
    // When the switch cannot be read, the Run value alone decides.
    if (read_value(FApprovedKey, RRF_RT_REG_BINARY, approval) != ERROR_SUCCESS) return true;
    return !approval || startup_approved(approval->toStdString());
}

bool WindowsAutostart::set(bool on, std::string& failure) {
    if (on) {
        const QString command = QLatin1Char('"') + FProgram + QLatin1Char('"');
        // The size is in bytes and counts the closing zero: a path of 12 characters is 14 with its
        // quotes and 15 with the zero, so 30 bytes.
        const LSTATUS status =
            RegSetKeyValueW(HKEY_CURRENT_USER, wide(FRunKey), value_name, REG_SZ, wide(command),
                            DWORD((command.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS) {
            failure = reason(FRunKey, status);
            return false;
        }
    } else if (const LSTATUS status = remove_value(FRunKey); status != ERROR_SUCCESS) {
        failure = reason(FRunKey, status);
        return false;
    }
    // Switched here, it is on or off whatever Task Manager said before.
    if (const LSTATUS status = remove_value(FApprovedKey); status != ERROR_SUCCESS) {
        failure = reason(FApprovedKey, status);
        return false;
    }
    return true;
}

bool WindowsAutostart::follow_move() {
    LSTATUS status = ERROR_SUCCESS;
    const std::optional<QString> value = run_value(FRunKey, status);
    if (!value) return false;
    const std::string named = run_value_program(value->toStdString());
    // A path through the environment is the user's own; it is left as written.
    if (named.empty() || named.find('%') != std::string::npos) return false;
    const QString program = QString::fromStdString(named);
    // Nothing to do when the value names this program already, or a copy that still exists.
    if (program.compare(FProgram, Qt::CaseInsensitive) == 0 || QFileInfo::exists(program))
        return false;
    // Only a value that named a bkt.exe: one the user pointed elsewhere stays.
    if (QFileInfo(program).fileName().compare(QFileInfo(FProgram).fileName(),
                                              Qt::CaseInsensitive) != 0)
        return false;
    const QString command = QLatin1Char('"') + FProgram + QLatin1Char('"');
    // The approved key is left alone, so an entry switched off in Task Manager stays off.
    return RegSetKeyValueW(HKEY_CURRENT_USER, wide(FRunKey), value_name, REG_SZ, wide(command),
                           DWORD((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace bkt
