// SPDX-License-Identifier: GPL-3.0-or-later
// A small test harness for the Qt-free core: cases register themselves, checks
// report file, line and both values, and the run fails if any check failed.
#pragma once

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace check {

// Static Register objects made by TEST_CASE fill one shared list during static initialisation, and
// the runner's main then calls each body from it. A failing check calls fail, which prints to
// standard error and raises a program-wide counter; it neither throws nor returns from the case,
// so later checks still run. A case counts as failed when that counter has grown while its body
// ran.
struct Case {
    const char* name;
    std::function<void()> body;
};

// The function-local static is built on first use, so a Register in any source file finds the list
// ready whatever order the files are initialised in.
inline std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

inline int& failures() {
    static int count = 0;
    return count;
}

struct Register {
    Register(const char* name, std::function<void()> body) { cases().push_back({name, body}); }
};

// The requires test is settled at compile time, so CHECK_EQ also accepts types without an
// operator<<, which print as a placeholder.
template <typename T> std::string show(const T& value) {
    if constexpr (requires(std::ostream & os) { os << value; }) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else {
        return "(value)";
    }
}

inline void fail(const char* file, int line, const std::string& what) {
    ++failures();
    std::cerr << file << ":" << line << ": FAILED " << what << "\n";
}

} // namespace check

// Declares the function first so the registration can point at it; the last line stays open for
// the body that follows the macro.
#define TEST_CASE(name)                                                                            \
    static void name();                                                                            \
    static const check::Register register_##name(#name, name);                                     \
    static void name()

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) check::fail(__FILE__, __LINE__, #cond);                                       \
    } while (0)

// Binding both sides to references evaluates each expression once, though its value is used again
// in the message.
#define CHECK_EQ(actual, expected)                                                                 \
    do {                                                                                           \
        const auto& check_a = (actual);                                                            \
        const auto& check_e = (expected);                                                          \
        if (!(check_a == check_e))                                                                 \
            check::fail(__FILE__, __LINE__,                                                        \
                        std::string(#actual " == " #expected "\n    actual:   ") +                 \
                            check::show(check_a) + "\n    expected: " + check::show(check_e));     \
    } while (0)

// Names the row of a table when one of its checks fails.
#define CHECK_ROW(row, cond)                                                                       \
    do {                                                                                           \
        if (!(cond)) check::fail(__FILE__, __LINE__, std::string(#cond " in row: ") + (row));      \
    } while (0)
