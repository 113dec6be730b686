// SPDX-License-Identifier: GPL-3.0-or-later
// The `main` of a test that makes real links: it moves the test into a private
// network namespace first, and reports the test skipped (77) with the reason
// when the machine does not allow that.
#pragma once

#include "netlab.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdio>

namespace netlab {

template <typename Test> int exec_in_private_netns(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString why;
    if (!enter_private_netns(&why)) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace netlab

#define NETLAB_TEST_MAIN(Test)                                                                     \
    int main(int argc, char* argv[]) {                                                             \
        return netlab::exec_in_private_netns<Test>(argc, argv);                                    \
    }
