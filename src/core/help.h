// SPDX-License-Identifier: GPL-3.0-or-later
// Help: which document F1 opens, and the interface that opens it.
#pragma once

#include <string>

namespace bkt {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens `file` at the topic of `context`; reports a missing file itself.
    virtual void show_help(const std::string& file, int context) = 0;
};

inline constexpr int help_context = 1000;

// The help document beside the executable, or, for an installed copy, under
// the prefix's share folder. `exists` tells whether a file is there. A
// translation lies in a folder of its language (`language_folder`, "en/"),
// and where it is missing the Hungarian original is shown.
template <typename Exists>
std::string help_file_path(const std::string& exe_dir, Exists exists,
                           const std::string& language_folder = {}) {
    if (!language_folder.empty()) {
        const std::string beside = exe_dir + language_folder + "bkt.html";
        const std::string installed = exe_dir + "../share/bkt/" + language_folder + "bkt.html";
        if (exists(beside)) return beside;
        if (exists(installed)) return installed;
    }
    const std::string beside = exe_dir + "bkt.html";
    const std::string installed = exe_dir + "../share/bkt/bkt.html";
    if (!exists(beside) && exists(installed)) return installed;
    return beside;
}

} // namespace bkt
