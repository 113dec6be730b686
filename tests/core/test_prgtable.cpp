// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prgtable.h"
#include "core_test.h"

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

class TestPrgtable : public QObject {
    Q_OBJECT

private slots:
    void copies_are_independent_values() {
        auto from = table({"a", "b"});
        std::vector<ARRAY_RUN_PRGS_TYPE> to(MAX_PRGS);
        bkt::copy_table(from, to.data());
        to[0].name = "changed";
        to[1].run = !to[1].run;
        QCOMPARE(from[0].name, std::string("a"));
        QCOMPARE(from[1].run, false);
        QCOMPARE(to[1].path, std::string("/bin/b"));
    }

    void remove_moves_later_entries_up_data() {
        QTest::addColumn<int>("p");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << QStringList{"b", "c"};
        QTest::newRow("middle") << 1 << QStringList{"a", "c"};
        QTest::newRow("last") << 2 << QStringList{"a", "b"};
    }
    void remove_moves_later_entries_up() {
        QFETCH(int, p);
        QFETCH(QStringList, left);
        auto t = table({"a", "b", "c"});
        int count = 3;
        bkt::remove_entry(t.data(), count, p);
        QCOMPARE(count, 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(t[i].name, left[i].toStdString());
            QCOMPARE(t[i].path, "/bin/" + left[i].toStdString());
        }
    }

    void remove_the_only_entry() {
        auto only = table({"a"});
        int count = 1;
        bkt::remove_entry(only.data(), count, 0);
        QCOMPARE(count, 0);
    }

    void down_then_up_restores_order_fields_and_ticks() {
        auto t = table({"a", "b", "c"});
        const auto before = t;
        bkt::swap_entries(t.data(), 0, 1);
        QCOMPARE(t[0].name, std::string("b"));
        QCOMPARE(t[1].run, true);
        bkt::swap_entries(t.data(), 1, 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(t[i].name, before[i].name);
            QCOMPARE(t[i].path, before[i].path);
            QCOMPARE(t[i].run, before[i].run);
        }
    }
};

QTEST_APPLESS_MAIN(TestPrgtable)
#include "test_prgtable.moc"
