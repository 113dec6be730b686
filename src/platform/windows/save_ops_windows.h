// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's reads and saves on Windows.
#pragma once

#include "core/inifile.h"

namespace bkt {

// Puts the settings file's reading and saving on plain path-based calls. It holds no handle or
// other state, so what inspect finds reaches a later call only through the FileFacts that the
// caller keeps.
class WindowsSaveOps : public SaveOps {
public:
    IoResult read_file(const std::string& path, std::size_t limit, std::string& bytes) override;
    IoResult inspect(const std::string& path, FileFacts& facts) override;
    IoResult write_new_file(const std::string& path, std::string_view bytes,
                            const FileFacts& old) override;
    IoResult write_in_place(const std::string& path, std::string_view bytes) override;
    IoResult rename_file(const std::string& from, const std::string& to) override;
    void remove_file(const std::string& path) override;
};

} // namespace bkt
