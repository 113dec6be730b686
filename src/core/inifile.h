// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "bkt.ini": its line rules, its keys and its exact bytes.
// It looks like an INI file but is read by its own rules, not by an INI parser.
#pragma once

#include "prgtable.h"

#include <string>
#include <string_view>

namespace bkt {

// The two options live as menu check marks; the file code works on a copy.
struct IniOptions {
    bool exit_on_connect = true;
    bool animated_trayicon = true;
};

// The steps of a save, replaceable so that tests can make any of them fail.
class SaveOps {
public:
    virtual ~SaveOps() = default;
    virtual bool write_file(const std::string& path, std::string_view bytes);
    virtual bool rename_file(const std::string& from, const std::string& to);
    virtual void remove_file(const std::string& path);
};

// Appends the entries of `bytes` to `table` (from `count` on) and sets the
// options the file names.
void ini_parse(std::string_view bytes, ARRAY_RUN_PRGS_TYPE* table, int& count, IniOptions& options);
std::string ini_format(const ARRAY_RUN_PRGS_TYPE* table, int count, const IniOptions& options);

// Silent: a file that cannot be read changes nothing; a save that cannot
// complete leaves the previous file as it was.
void ini_load_file(const std::string& path, ARRAY_RUN_PRGS_TYPE* table, int& count,
                   IniOptions& options);
void ini_save_file(const std::string& path, const ARRAY_RUN_PRGS_TYPE* table, int count,
                   const IniOptions& options, SaveOps& ops);
void ini_save_file(const std::string& path, const ARRAY_RUN_PRGS_TYPE* table, int count,
                   const IniOptions& options);

} // namespace bkt

std::string boo2str(bool value);
bool str2boo(const std::string& text);
std::string ini_key(const std::string& line);
std::string ini_value(const std::string& line);
