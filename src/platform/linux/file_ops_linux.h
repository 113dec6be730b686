// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's reads and saves through the POSIX file calls, a save's
// steps relative to the folder descriptor it holds.
#pragma once

#include "core/inifile.h"

namespace bkt {

class LinuxFileOps : public FileOps {
public:
    LinuxFileOps() = default;
    LinuxFileOps(const LinuxFileOps&) = delete;
    LinuxFileOps& operator=(const LinuxFileOps&) = delete;
    ~LinuxFileOps() override;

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
    int FFolder = -1;
    int FFile = -1;
    std::string FFilePath;
};

} // namespace bkt
