// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for a started Windows program: writes what it was started with to
// %BKT_RECORD_DIR%\<process id>.rec in UTF-8, as NUL-ended fields: the working
// directory, the whole command line, and every argument as the C runtime's
// rules split it, from the program's name on. The file appears whole (renamed
// into place), so a reader never sees half.
#include <windows.h>

#include <shellapi.h>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

} // namespace

int main() {
    wchar_t dir[32768] = L"";
    if (!GetEnvironmentVariableW(L"BKT_RECORD_DIR", dir, 32768)) return 0;
    std::string record;
    auto field = [&record](const std::string& text) {
        record += text;
        record.push_back('\0');
    };
    wchar_t cwd[32768] = L"";
    GetCurrentDirectoryW(32768, cwd);
    field(utf8(cwd));
    const wchar_t* line = GetCommandLineW();
    field(utf8(line));
    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(line, &argc)) {
        for (int i = 0; i < argc; ++i)
            field(utf8(argv[i]));
        LocalFree(argv);
    }
    const std::wstring name = std::wstring(dir) + L"\\" + std::to_wstring(GetCurrentProcessId());
    const std::wstring part = name + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(part.c_str(), (name + L".rec").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
