// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files as bytes, and what lies at a name, for tests of the core.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The name itself, not what a link there leads to.
inline struct stat stat_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}
