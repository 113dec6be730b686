// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prgtable.h"
#include "core_test.h"

namespace {

// Derives the fields from the name and position, so entries that get mixed up show it. The second
// name, "b", gets path "/bin/b", link "pppb", run false, on_disconnect true and a delay of 11. The
// counter moves on only in the delay line, so the lines that test i % 2 must stay above it.
bkt::ProgramTable table(std::initializer_list<const char*> names) {
    bkt::ProgramTable t;
    int i = 0;
    for (const char* n : names) {
        ARRAY_RUN_PRGS_TYPE e{n, std::string("/bin/") + n, "-x", "/tmp/", i % 2 == 0};
        e.on_disconnect = i % 2 != 0;
        e.link = std::string("ppp") + n;
        e.delay_s = 10 + i++;
        t.append(e);
    }
    return t;
}

} // namespace

class TestPrgtable : public QObject {
    Q_OBJECT

private slots:
    void copies_are_independent_values() {
        const auto from = table({"a", "b"});
        auto to = from;
        to[0].name = "changed";
        to[1].run = !to[1].run;
        QCOMPARE(from[0].name, std::string("a"));
        QCOMPARE(from[1].run, false);
        QCOMPARE(to[1].path, std::string("/bin/b"));
    }

    // Fills the table to MAX_PRGS, then checks that one more entry is refused with false and
    // leaves both the count and the last entry alone. Removing one entry makes room again.
    void append_stops_at_1024_entries() {
        bkt::ProgramTable t;
        for (int i = 0; i < MAX_PRGS; ++i)
            QVERIFY(t.append({std::to_string(i), "", "", "", true}));
        QVERIFY(t.full());
        QVERIFY(!t.append({"one more", "", "", "", true}));
        QCOMPARE(t.count(), MAX_PRGS);
        QCOMPARE(t[MAX_PRGS - 1].name, std::to_string(MAX_PRGS - 1));
        t.remove(0);
        QVERIFY(!t.full());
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
        t.remove(p);
        QCOMPARE(t.count(), 2);
        // Path and link are compared besides the name, so moving only part of an entry would be
        // noticed: after remove(1), index 1 must hold all of "c".
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(t[i].name, left[i].toStdString());
            QCOMPARE(t[i].path, "/bin/" + left[i].toStdString());
            QCOMPARE(t[i].link, "ppp" + left[i].toStdString());
        }
    }

    void remove_the_only_entry() {
        auto only = table({"a"});
        only.remove(0);
        QCOMPARE(only.count(), 0);
    }

    // A swap must carry whole entries. After swap(0, 1) index 1 holds the former "a" with its tick
    // and delay of 10, and index 0 holds "b" with on_disconnect set. Swapping back must equal the
    // untouched copy.
    void down_then_up_restores_order_fields_and_ticks() {
        auto t = table({"a", "b", "c"});
        const auto before = t;
        t.swap(0, 1);
        QCOMPARE(t[0].name, std::string("b"));
        QCOMPARE(t[1].run, true);
        QCOMPARE(t[1].delay_s, 10);
        QCOMPARE(t[0].on_disconnect, true);
        t.swap(1, 0);
        QVERIFY(t == before);
    }
};

QTEST_APPLESS_MAIN(TestPrgtable)
#include "test_prgtable.moc"
