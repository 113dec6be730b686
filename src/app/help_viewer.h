// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/help.h"

namespace bkt {

// Opens the HTML help in the desktop's browser at its topic anchor.
class DesktopHelpViewer : public HelpViewer {
public:
    void show_help(const std::string& file, int context) override;
};

} // namespace bkt
