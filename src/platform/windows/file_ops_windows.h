// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's reads and saves through the Win32 file calls. A save
// holds its folder open without sharing deletion, so it cannot be renamed
// away while the save works in it by name.
#pragma once

#include "core/inifile.h"

namespace bkt {

class WindowsFileOps : public FileOps {
public:
    WindowsFileOps() = default;
    WindowsFileOps(const WindowsFileOps&) = delete;
    WindowsFileOps& operator=(const WindowsFileOps&) = delete;
    ~WindowsFileOps() override;

    IoResult read_file(const std::string& path, std::size_t limit, std::string& bytes) override;
    IoResult hold_folder(const std::string& path, FileFacts& facts) override;
    IoResult write_new_file(const std::string& name, std::string_view bytes,
                            const FileFacts& old) override;
    IoResult rename_file(const std::string& from, const std::string& to) override;
    void remove_file(const std::string& name) override;
    IoResult open_in_place(const FileFacts& checked, std::uint64_t& size) override;
    IoResult reserve(std::uint64_t length) override;
    IoResult overwrite(std::string_view bytes) override;
    IoResult cut(std::uint64_t length) override;
    void release_folder() override;

private:
    // Windows handles, kept as pointers so that this header needs no <windows.h>.
    void* FFolder = nullptr;
    void* FFile = nullptr;
    std::string FFolderPath; // with its separator
    std::string FFilePath;
};

} // namespace bkt
