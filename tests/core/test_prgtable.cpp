// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"
#include "core/prgtable.h"

#include <vector>

namespace {

std::vector<ARRAY_RUN_PRGS_TYPE> table(std::initializer_list<const char*> names) {
    std::vector<ARRAY_RUN_PRGS_TYPE> t(MAX_PRGS);
    int i = 0;
    for (const char* n : names) {
        t[i] = {n, std::string("/bin/") + n, "-x", "/tmp/", i % 2 == 0};
        ++i;
    }
    return t;
}

} // namespace

TEST_CASE(copies_are_independent_values) {
    auto from = table({"a", "b"});
    std::vector<ARRAY_RUN_PRGS_TYPE> to(MAX_PRGS);
    bkt::copy_table(from.data(), 2, to.data());
    to[0].name = "changed";
    to[1].run = !to[1].run;
    CHECK_EQ(from[0].name, std::string("a"));
    CHECK_EQ(from[1].run, false);
    CHECK_EQ(to[1].path, std::string("/bin/b"));
}

TEST_CASE(remove_moves_later_entries_up) {
    struct Row {
        int p;
        std::vector<std::string> left;
    } rows[] = {{0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}};
    for (const Row& row : rows) {
        auto t = table({"a", "b", "c"});
        int count = 3;
        bkt::remove_entry(t.data(), count, row.p);
        CHECK_EQ(count, 2);
        for (int i = 0; i < 2; ++i) {
            CHECK_EQ(t[i].name, row.left[i]);
            CHECK_EQ(t[i].path, "/bin/" + row.left[i]);
        }
    }
    auto only = table({"a"});
    int count = 1;
    bkt::remove_entry(only.data(), count, 0);
    CHECK_EQ(count, 0);
}

TEST_CASE(down_then_up_restores_order_fields_and_ticks) {
    auto t = table({"a", "b", "c"});
    const auto before = t;
    bkt::swap_entries(t.data(), 0, 1);
    CHECK_EQ(t[0].name, std::string("b"));
    CHECK_EQ(t[1].run, true);
    bkt::swap_entries(t.data(), 1, 0);
    for (int i = 0; i < 3; ++i) {
        CHECK_EQ(t[i].name, before[i].name);
        CHECK_EQ(t[i].path, before[i].path);
        CHECK_EQ(t[i].run, before[i].run);
    }
}
