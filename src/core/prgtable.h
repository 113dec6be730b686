// SPDX-License-Identifier: GPL-3.0-or-later
// The program table: the committed list, its working copy and the hand-over
// variables between the list dialog and the entry dialog. Texts are bytes as
// they came from the settings file or the keyboard; nothing here re-encodes them.
#pragma once

#include <span>
#include <string>

constexpr int MAX_PRGS = 1024;

struct ARRAY_RUN_PRGS_TYPE {
    std::string name;
    std::string path;
    std::string comm;
    std::string work;
    bool run = false;
};

// Committed table: filled from the settings file, read by the launcher and the writer.
extern ARRAY_RUN_PRGS_TYPE run_prgs[MAX_PRGS];
extern int run_prgs_count;

// Working copy: edited while the program list dialog is open.
extern ARRAY_RUN_PRGS_TYPE edit_prgs[MAX_PRGS];
extern int edit_prgs_count;

// Hand-over between the program list dialog and the entry dialog.
extern int edit_index;
extern bool edit_is_new;
extern bool edit_accepted;
extern int dlg_left;
extern int dlg_top;

namespace bkt {

// Operations of the list dialog on a table of `count` entries. Positions
// outside 0 .. count-1 are the caller's to rule out.
void copy_table(std::span<const ARRAY_RUN_PRGS_TYPE> from, ARRAY_RUN_PRGS_TYPE* to);
void remove_entry(ARRAY_RUN_PRGS_TYPE* table, int& count, int p);
void swap_entries(ARRAY_RUN_PRGS_TYPE* table, int a, int b);

} // namespace bkt
