// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "fakes.h"
#include "files.h"
#include "form_parts.h"
#include "forms/u_main.h"
#include "forms/u_new.h"
#include "forms/u_programs.h"
#include "layout.h"
#include "modal.h"
#include "program_table.h"
#include "widgets/picture_button.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Reads the texts from the list widget, not from the table behind it, so a test that compares both
// notices when the widget and the working copy drift apart.
QStringList lines(const Tprograms& d) {
    QStringList out;
    for (int i = 0; i < part<QListWidget>(d, "ls_programs")->count(); ++i)
        out << part<QListWidget>(d, "ls_programs")->item(i)->text();
    return out;
}

// Add, modify, remove, up, down, as "11011".
QString enabled(const Tprograms& d) {
    // The digits follow the order of the buttons in the braces below, and the expected strings in
    // the data tables rely on it. "01101" reads as Add off, Modify and Remove on, Up off, Down on:
    // a full table with its first line selected.
    QString out;
    for (const QPushButton* b :
         {part<QPushButton>(d, "bbt_add"), part<QPushButton>(d, "bbt_modify"),
          part<QPushButton>(d, "bbt_remove"), part<QPushButton>(d, "bbt_up"),
          part<QPushButton>(d, "bbt_down")})
        out += b->isEnabled() ? '1' : '0';
    return out;
}

// Compares these five fields and no others. on_disconnect, link and delay_s are not covered, so a
// test that cares about the conditions has to check them itself.
bool same(const ARRAY_RUN_PRGS_TYPE& a, const ARRAY_RUN_PRGS_TYPE& b) {
    return a.name == b.name && a.path == b.path && a.comm == b.comm && a.work == b.work &&
           a.run == b.run;
}

// The point of line `row` at x in the list's client area.
QPoint line_point(const Tprograms& d, int row, int x) {
    // visualRect() answers in viewport coordinates, so the point has to be sent to the list's
    // viewport() and not to the list itself, whose frame would shift it. With 15-pixel lines, row
    // 1 spans y 15 to 29 and its centre is y = 22.
    return {x, part<QListWidget>(d, "ls_programs")
                   ->visualRect(part<QListWidget>(d, "ls_programs")->model()->index(row, 0))
                   .center()
                   .y()};
}

// A double-click as widgets get it: the second press comes as the double-click.
void double_click(QWidget* widget, QPoint at) {
    // The first press and release count as a plain click, so a handler that reacts to presses runs
    // before the double-click arrives. Tests that use this helper therefore check the net result
    // of both.
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Entry "a" is ticked and "b" is not, and the exit-on-connect option is on. The text has bare line
// feeds and lacks the Parancsok and Konyvtar keys, while a saved file has CRLF and both keys, so a
// test can tell a rewritten file from this one.
const QByteArray two_entries = "Csatlakozaskor kilepes=1\nAnimalt ikon a talcan=0\n"
                               "[a]\nFajl=/bin/a\nFuttatas=1\n[b]\nFajl=/bin/b\nFuttatas=0\n";

} // namespace

// Drives the Tprograms dialog alone and through Tmain's menu handler. In the tests that build the
// dialog themselves, run_prgs is the committed table and edit_prgs the working copy: edits must
// show in edit_prgs at once and reach run_prgs on OK. Both tables are declared before the dialog
// so that they outlive it. Qt Test runs the private slots as tests, and a slot with the suffix
// _data supplies the rows for the test of the same name.
class TestPrograms : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The terminated state belongs to the whole
    // process, and exit_on_connect_ends_the_dialog_without_commit() leaves it set, so without this
    // reset the tests after it would start in a program that is already ending.
    void init() { bkt::reset_application_terminated(); }

    void layout() {
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        QCOMPARE(d.windowTitle(), QStringLiteral("Futtatandó programok"));
        // dialog_faults() returns its findings as text, and an empty string means that size,
        // positions and captions agree. The text goes to QVERIFY2 so that a failure says which
        // part is off. std::nullopt stands for a part without a caption to compare.
        const QString faults = dialog_faults(
            &d, {361, 217},
            {{"bbt_add", {8, 8, 97, 25}, "&Hozzáadás", part<QPushButton>(d, "bbt_add")},
             {"bbt_modify", {112, 8, 97, 25}, "Mó&dosítás", part<QPushButton>(d, "bbt_modify")},
             {"bbt_remove", {216, 8, 97, 25}, "&Törlés", part<QPushButton>(d, "bbt_remove")},
             {"ls_programs", {8, 40, 305, 139}, std::nullopt, part<QListWidget>(d, "ls_programs")},
             {"bbt_up", {320, 40, 33, 65}, "&Fel", part<QPushButton>(d, "bbt_up")},
             {"bbt_down", {320, 112, 33, 65}, "&Le", part<QPushButton>(d, "bbt_down")},
             {"bbt_ok", {8, 184, 201, 25}, "&Ok", part<QPushButton>(d, "bbt_ok")},
             {"bbt_cancel", {216, 184, 97, 25}, "&Mégsem", part<QPushButton>(d, "bbt_cancel")},
             {"im_false", {320, 184, 13, 13}, std::nullopt, part<QLabel>(d, "im_false")},
             {"im_true", {336, 184, 13, 13}, std::nullopt, part<QLabel>(d, "im_true")}});
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QVERIFY(part<QPushButton>(d, "bbt_ok")->isDefault());
        QCOMPARE(part<QPushButton>(d, "bbt_modify")->iconSize(), QSize(16, 16));
        QCOMPARE(part<QPushButton>(d, "bbt_up")->iconSize(), QSize(13, 13));
        QCOMPARE(part<QPushButton>(d, "bbt_ok")->iconSize(), QSize(18, 18));
        // The two buttons stand one above the other, Up from y = 40 and Down from y = 112, so a
        // picture at the bottom of Up and one at the top of Down face each other.
        QVERIFY(part<bkt::PictureButton>(d, "bbt_up")->layout() ==
                bkt::PictureButton::Layout::PictureBottom);
        QVERIFY(part<bkt::PictureButton>(d, "bbt_down")->layout() ==
                bkt::PictureButton::Layout::PictureTop);

        // The checks from here on need a shown window: children of a hidden dialog are never
        // visible, so testing that the two labels are hidden would prove nothing before this.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!part<QLabel>(d, "im_false")->isVisible() &&
                !part<QLabel>(d, "im_true")->isVisible());
        // The labels stay hidden but must hold their pictures, since the list draws its ticks from
        // the same images.
        QCOMPARE(part<QLabel>(d, "im_true")->pixmap().size(), QSize(13, 13));
        // Focus arrives through the event loop once the window is active, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), part<QListWidget>(d, "ls_programs"));
        // Nine whole lines fit, and no more.
        QCOMPARE(part<QListWidget>(d, "ls_programs")->viewport()->height(), 9 * 15);
        QCOMPARE(part<QListWidget>(d, "ls_programs")
                     ->visualRect(part<QListWidget>(d, "ls_programs")->model()->index(1, 0))
                     .top(),
                 15);

        // Tab order, from the first button round to the last.
        const QList<QWidget*> order = {
            part<QPushButton>(d, "bbt_add"),    part<QPushButton>(d, "bbt_modify"),
            part<QPushButton>(d, "bbt_remove"), part<QListWidget>(d, "ls_programs"),
            part<QPushButton>(d, "bbt_up"),     part<QPushButton>(d, "bbt_down"),
            part<QPushButton>(d, "bbt_ok"),     part<QPushButton>(d, "bbt_cancel")};
        QList<QWidget*> seen;
        QWidget* w = part<QPushButton>(d, "bbt_add");
        // The focus chain is a ring, so the walk starts at Add and ends when it comes round to Add
        // again. The test stands at the end of the loop because it would stop at once if made
        // first. Widgets that Tab does not stop at, such as the labels, are in the chain too and
        // are passed over.
        do {
            if (w->focusPolicy() & Qt::TabFocus) seen << w;
            w = w->nextInFocusChain();
        } while (w != part<QPushButton>(d, "bbt_add"));
        QCOMPARE(seen, order);
    }

    // The selected row is -1 when there is no line. With an empty table just Add makes sense; with
    // one line there is nowhere to move it; with a full table Add goes off while the rest follows
    // the first line.
    void opening_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("empty") << 0 << -1 << "10000";
        QTest::newRow("one") << 1 << 0 << "11100";
        QTest::newRow("three") << 3 << 0 << "11101";
        QTest::newRow("full") << MAX_PRGS << 0 << "01101";
    }
    void opening() {
        QFETCH(int, n);
        QFETCH(int, selected);
        QFETCH(QString, buttons);
        bkt::ProgramTable run_prgs = filled_table(n), edit_prgs;
        // If the dialog added to the working copy instead of replacing it, the count below would
        // be n + 1, for instance 1 instead of 0 in the "empty" row.
        edit_prgs.append({"stale", "", "", "", false}); // the working copy is filled afresh
        Tprograms d(run_prgs, edit_prgs);
        QCOMPARE(edit_prgs.count(), n);
        QCOMPARE(part<QListWidget>(d, "ls_programs")->count(), n);
        // The copy must agree field by field, not just in number, since the list shows the names
        // but OK hands back whole entries.
        for (int i = 0; i < n; ++i)
            QVERIFY(same(edit_prgs[i], run_prgs[i]));
        if (n > 0)
            QCOMPARE(part<QListWidget>(d, "ls_programs")->item(n - 1)->text(),
                     QString::fromStdString(run_prgs[n - 1].name));
        QCOMPARE(d.ItemIndex(), selected);
        QCOMPARE(enabled(d), buttons);
        QVERIFY(part<QPushButton>(d, "bbt_ok")->isEnabled() &&
                part<QPushButton>(d, "bbt_cancel")->isEnabled());
    }

    // After a removal the selection keeps its row number if a line is still there, else it moves
    // to the new last line. Removing row 1 of three leaves row 1, now "p2"; removing row 2 of
    // three gives row 1; removing the sole line gives -1. The "full" row leaves the expected names
    // empty because remove() checks that case by index.
    void remove_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("first") << 3 << 0 << 0 << QStringList{"p1", "p2"} << "11101";
        QTest::newRow("middle") << 3 << 1 << 1 << QStringList{"p0", "p2"} << "11110";
        QTest::newRow("last") << 3 << 2 << 1 << QStringList{"p0", "p1"} << "11110";
        QTest::newRow("only") << 1 << 0 << -1 << QStringList{} << "10000";
        QTest::newRow("full") << MAX_PRGS << 5 << 5 << QStringList{} << "11111";
    }
    void remove() {
        QFETCH(int, n);
        QFETCH(int, p);
        QFETCH(int, selected);
        QFETCH(QStringList, after);
        QFETCH(QString, buttons);
        bkt::ProgramTable run_prgs = filled_table(n), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(p);
        // A real click is used, which a disabled button ignores, so this also shows that Remove is
        // on for the chosen row.
        QTest::mouseClick(part<QPushButton>(d, "bbt_remove"), Qt::LeftButton);
        QCOMPARE(edit_prgs.count(), n - 1);
        QCOMPARE(part<QListWidget>(d, "ls_programs")->count(), n - 1);
        QCOMPARE(d.ItemIndex(), selected);
        QCOMPARE(enabled(d), buttons);
        // For a full table the two ends of the moved range stand for the rest. With p = 5, entry 5
        // must now be the old entry 6, and the last one, at MAX_PRGS - 2, must be the old entry at
        // MAX_PRGS - 1.
        if (n == MAX_PRGS) {
            // Entries after p moved up by one, in order, fields and all.
            QVERIFY(same(edit_prgs[p], run_prgs[p + 1]));
            QVERIFY(same(edit_prgs[MAX_PRGS - 2], run_prgs[MAX_PRGS - 1]));
        } else {
            // The names are checked both in the widget and in the working copy, since a removal
            // has to take the same row out of both.
            QCOMPARE(lines(d), after);
            for (int i = 0; i < after.size(); ++i)
                QCOMPARE(QString::fromStdString(edit_prgs[i].name), after[i]);
        }
        QCOMPARE(run_prgs.count(), n); // the committed table waits for OK
    }

    // Moves entries by mouse, by direct handler calls and by shortcut, and checks that widget,
    // working copy and selection move together.
    void up_and_down() {
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!part<QPushButton>(d, "bbt_up")->isEnabled());
        // Row 0 is selected on opening, so Down swaps entries 0 and 1. The selection has to follow
        // the moved entry to row 1, otherwise a second click would move a different program.
        QTest::mouseClick(part<QPushButton>(d, "bbt_down"), Qt::LeftButton);
        QCOMPARE(lines(d), (QStringList{"p1", "p0", "p2"}));
        // Compared through the untouched run_prgs, which shows that whole entries changed places
        // and not just their names.
        QVERIFY(same(edit_prgs[0], run_prgs[1]) && same(edit_prgs[1], run_prgs[0]));
        QCOMPARE(d.ItemIndex(), 1);
        QCOMPARE(enabled(d), QString("11111"));
        // Up must undo Down exactly: same order, same fields, and the selection back on row 0.
        QTest::mouseClick(part<QPushButton>(d, "bbt_up"), Qt::LeftButton);
        QCOMPARE(lines(d), (QStringList{"p0", "p1", "p2"}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(same(edit_prgs[i], run_prgs[i]));
        QCOMPARE(d.ItemIndex(), 0);

        // The last line cannot go down, even when asked directly.
        part<QListWidget>(d, "ls_programs")->setCurrentRow(2);
        QCOMPARE(enabled(d), QString("11110"));
        // A direct call goes past the disabled button, so the handler itself has to hold the
        // bound; moving row 2 of three down would reach for an entry at index 3.
        d.bbt_downClick();
        QCOMPARE(lines(d), (QStringList{"p0", "p1", "p2"}));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(0);
        // The same at the other end: moving row 0 up would reach for index -1.
        d.bbt_upClick();
        QCOMPARE(lines(d), (QStringList{"p0", "p1", "p2"}));
        // Keyboard shortcuts reach the buttons.
        d.activateWindow();
        // Shortcuts are delivered only in the active window, so an exposed window is not enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Alt+L is the mnemonic of "&Le", the Down button, and row 0 is selected at this point. A
        // mnemonic makes Qt play an animated click that finishes on a timer, so the result is
        // waited for with QTRY_COMPARE.
        QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_L, Qt::AltModifier);
        QTRY_COMPARE(lines(d), (QStringList{"p1", "p0", "p2"}));
    }

    // With no line selected, nothing the user or the code triggers may touch the working copy. The
    // entry index is -1 then, so each handler has to test for it before it uses it.
    void no_selection_does_nothing() {
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(-1);
        QCOMPARE(d.ItemIndex(), -1);
        QCOMPARE(enabled(d), QString("10000"));
        // A double-click below the last line, and Space, as the user makes them.
        double_click(part<QListWidget>(d, "ls_programs")->viewport(), QPoint(60, 3 * 15 + 20));
        QCOMPARE(d.ItemIndex(), -1);
        QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_Space);
        // The disabled buttons' handlers, called all the same.
        d.bbt_removeClick();
        d.bbt_upClick();
        d.bbt_downClick();
        // Must return without opening the entry dialog: no when_modal() is waiting to close one,
        // so a modal dialog would hold up the test here.
        d.bbt_modifyClick();
        QCOMPARE(edit_prgs.count(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(same(edit_prgs[i], run_prgs[i]));
    }

    // The tick column is x 0 to 12, which the rows at 12 and 13 pin down from both sides. A press
    // there flips the line under the mouse whichever of the three buttons is used, and it need not
    // be the selected line: rows 1 and 2 flip although row 0 is selected on opening.
    void mouse_flips_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("row"); // -1: below the last line
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("flipped"); // the entry expected to change, or -1
        QTest::newRow("x 12") << 12 << 1 << int(Qt::LeftButton) << 1;
        QTest::newRow("x 0") << 0 << 2 << int(Qt::LeftButton) << 2;
        QTest::newRow("x 13") << 13 << 1 << int(Qt::LeftButton) << -1;
        QTest::newRow("on the name") << 60 << 1 << int(Qt::LeftButton) << -1;
        QTest::newRow("right button") << 5 << 1 << int(Qt::RightButton) << 1;
        QTest::newRow("middle button") << 5 << 0 << int(Qt::MiddleButton) << 0;
        QTest::newRow("below the last line") << 5 << -1 << int(Qt::LeftButton) << -1;
    }
    void mouse_flips() {
        QFETCH(int, x);
        QFETCH(int, row);
        QFETCH(int, button);
        QFETCH(int, flipped);
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Below the last line there is no item to ask for a position, so the point is worked out:
        // 3 * 15 + 7 = 52, the middle of where a fourth line would be.
        const QPoint at = row >= 0 ? line_point(d, row, x) : QPoint(x, 3 * 15 + 7);
        QTest::mousePress(part<QListWidget>(d, "ls_programs")->viewport(), Qt::MouseButton(button),
                          {}, at);
        QTest::mouseRelease(part<QListWidget>(d, "ls_programs")->viewport(),
                            Qt::MouseButton(button), {}, at);
        // Looks at the three entries, not just the expected one, so a flip that lands on the wrong
        // line is caught. With flipped = -1 no index matches and none may have changed.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(edit_prgs[i].run, i == flipped ? !run_prgs[i].run : run_prgs[i].run);
    }

    // A press on no line leaves the selection, and with it the buttons, as
    // they were; a double-click there still flips the selected line.
    void click_below_the_last_line_keeps_the_selection_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("twice");
        QTest::newRow("left") << int(Qt::LeftButton) << false;
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("double-click") << int(Qt::LeftButton) << true;
    }
    void click_below_the_last_line_keeps_the_selection() {
        QFETCH(int, button);
        QFETCH(bool, twice);
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(1);
        // Focus is put on OK first, so that finding it on the list afterwards proves that the
        // press brought it there.
        part<QPushButton>(d, "bbt_ok")->setFocus();
        // x = 60 is outside the tick column and y = 65 is below the three lines, so the press hits
        // neither a tick nor a name.
        const QPoint below(60, 3 * 15 + 20);
        if (twice) {
            double_click(part<QListWidget>(d, "ls_programs")->viewport(), below);
        } else {
            QTest::mousePress(part<QListWidget>(d, "ls_programs")->viewport(),
                              Qt::MouseButton(button), {}, below);
            QTest::mouseRelease(part<QListWidget>(d, "ls_programs")->viewport(),
                                Qt::MouseButton(button), {}, below);
        }
        QCOMPARE(d.ItemIndex(), 1);
        QCOMPARE(enabled(d), QString("11111"));
        QVERIFY(part<QListWidget>(d, "ls_programs")->hasFocus());
        QCOMPARE(edit_prgs[1].run, twice ? !run_prgs[1].run : run_prgs[1].run);
    }

    // A list that selects one line keeps one: Ctrl does not take it away.
    void control_keeps_the_selected_line_data() {
        QTest::addColumn<bool>("key");
        QTest::newRow("Ctrl+click") << false;
        QTest::newRow("Ctrl+Space") << true;
    }
    // Qt's single selection mode lets Ctrl take the selection off the selected item, which would
    // leave the dialog without a line to work on. Both ways of doing that are tried on row 1.
    void control_keeps_the_selected_line() {
        QFETCH(bool, key);
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* list = part<QListWidget>(d, "ls_programs");
        list->setCurrentRow(1);
        list->setFocus();
        if (key) {
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        } else {
            // The click goes to the line that is already selected, since that is the case in which
            // Ctrl would deselect. x = 60 keeps it off the tick column, so selection alone is at
            // stake.
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              line_point(d, 1, 60));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                line_point(d, 1, 60));
        }
        QCOMPARE(d.ItemIndex(), 1);
        // In Qt the current row and the selection are separate, so a row number alone would not
        // show that the highlight has gone.
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(enabled(d), QString("11111"));
    }

    // At x = 6 the first press already flips the tick, as mouse_flips() shows; at x = 60 it does
    // not. In both columns a double-click has to end in one flip, so the tick column must not flip
    // back on the second press.
    void double_click_and_space_data() {
        QTest::addColumn<int>("x");
        QTest::newRow("tick column") << 6;
        QTest::newRow("name") << 60;
    }
    void double_click_and_space() {
        QFETCH(int, x);
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        double_click(part<QListWidget>(d, "ls_programs")->viewport(), line_point(d, 1, x));
        QCOMPARE(d.ItemIndex(), 1);
        QCOMPARE(edit_prgs[1].run, !run_prgs[1].run);
        QCOMPARE(edit_prgs[0].run, run_prgs[0].run);
        QCOMPARE(edit_prgs[2].run, run_prgs[2].run);
        // Space flips the selected line back and leaves the selection alone.
        QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_Space);
        QCOMPARE(edit_prgs[1].run, run_prgs[1].run);
        QCOMPARE(d.ItemIndex(), 1);
    }

    void lines_are_drawn_with_their_ticks() {
        bkt::ProgramTable run_prgs = filled_table(2), edit_prgs; // p0 ticked, p1 not
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The viewport is grabbed, not the list, so the frame is left out and line n starts at y =
        // 15 * n.
        const QImage lines = part<QListWidget>(d, "ls_programs")->viewport()->grab().toImage();
        const QImage ticked = part<QLabel>(d, "im_true")->pixmap().toImage();
        const QImage empty = part<QLabel>(d, "im_false")->pixmap().toImage();
        QCOMPARE(lines.copy(1, 1, 13, 13), ticked.convertToFormat(lines.format()));
        QCOMPARE(lines.copy(1, 16, 13, 13), empty.convertToFormat(lines.format()));
        // Line 0 is selected: its background is the highlight, line 1's the list's own.
        const QPalette colours = part<QListWidget>(d, "ls_programs")->palette();
        // x = 16 lies between the tick picture, which ends at x = 13, and the name, which starts
        // at x = 21, so this pixel shows plain background.
        QCOMPARE(lines.pixelColor(16, 7), colours.color(QPalette::Highlight));
        QCOMPARE(lines.pixelColor(16, 22), colours.color(QPalette::Base));
        // The name starts at x = 21.
        auto inked = [&](int from, int to, int y0, QColor background) {
            for (int x = from; x < to; ++x)
                for (int y = y0; y < y0 + 15; ++y)
                    if (lines.pixelColor(x, y) != background) return true;
            return false;
        };
        QVERIFY(!inked(14, 21, 16, colours.color(QPalette::Base)));
        QVERIFY(inked(21, 40, 16, colours.color(QPalette::Base)));

        d.ls_programsKeyPress(' ');
        const QImage after = part<QListWidget>(d, "ls_programs")->viewport()->grab().toImage();
        QCOMPARE(after.copy(1, 1, 13, 13), empty.convertToFormat(after.format()));
    }

    // A screen reader reads the list by its name and each line's tick, and
    // its action flips the tick as a double-click does: drawn at once, and
    // kept by OK. The tick pictures the list draws are not read.
    void ticks_for_screen_readers() {
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Qt keeps these interfaces in its own cache and owns them, so the test must not delete
        // them.
        QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&d);
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(part<QListWidget>(d, "ls_programs"));
        // A count of 8 shows that the two hidden picture labels are not offered to the reader, as
        // they would make it 10.
        QCOMPARE(form->childCount(), 8); // seven buttons and the list
        // Index 3 puts the list after Add, Modify and Remove, the same place it has in the tab
        // order.
        QCOMPARE(form->indexOfChild(list), 3);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Futtatandó programok"));
        QCOMPARE(list->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->child(i)->text(QAccessible::Name), lines(d)[i]);
            QCOMPARE(bool(list->child(i)->state().checked), run_prgs[i].run);
        }
        const bool was = run_prgs[1].run;
        list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(edit_prgs[1].run, !was);
        QCOMPARE(bool(list->child(1)->state().checked), !was);
        QCOMPARE(d.ItemIndex(), 0);
        const QImage drawn = part<QListWidget>(d, "ls_programs")->viewport()->grab().toImage();
        // The expected picture is the opposite of the former state: a line that was ticked must
        // now show im_false, one that was not shows im_true.
        const QImage tick =
            (was ? part<QLabel>(d, "im_false") : part<QLabel>(d, "im_true"))->pixmap().toImage();
        QCOMPARE(drawn.copy(1, 16, 13, 13), tick.convertToFormat(drawn.format()));
        d.bbt_okClick();
        QCOMPARE(run_prgs[1].run, !was);
    }

    // A line names the conditions that set its entry apart, after the name,
    // and stays a line of the same size with its tick where it was.
    void lines_show_the_conditions_data() {
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << false << QByteArray() << 0 << "p1";
        QTest::newRow("at disconnect") << true << QByteArray() << 0 << "p1 ↓";
        QTest::newRow("pattern") << false << QByteArray("ppp*") << 0 << "p1 [ppp*]";
        QTest::newRow("Windows-1250 pattern") << false << QByteArray("\xE9*") << 0 << "p1 [é*]";
        QTest::newRow("delay") << false << QByteArray() << 10 << "p1 +10 mp";
        QTest::newRow("all") << true << QByteArray("wwan") << 3600 << "p1 ↓ [wwan] +3600 mp";
    }
    void lines_show_the_conditions() {
        QFETCH(bool, disconnect);
        QFETCH(QByteArray, link);
        QFETCH(int, delay);
        QFETCH(QString, line);
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        // The conditions are set before the dialog is built, because that is when the working copy
        // is taken from run_prgs.
        run_prgs[1].on_disconnect = disconnect;
        run_prgs[1].link = link.toStdString();
        run_prgs[1].delay_s = delay;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(lines(d), (QStringList{"p0", line, "p2"}));
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(part<QListWidget>(d, "ls_programs"));
        QCOMPARE(list->child(1)->text(QAccessible::Name), line);
        auto* lines_box = part<QListWidget>(d, "ls_programs");
        // A long text such as the one in the "all" row must neither widen the list nor make the
        // line taller, because mouse handling and drawing both count on 15-pixel lines.
        QCOMPARE(lines_box->geometry(), QRect(8, 40, 305, 139));
        QCOMPARE(lines_box->visualRect(lines_box->model()->index(1, 0)),
                 QRect(0, 15, 305 - 2 * lines_box->frameWidth(), 15));
        // Line 1 is unticked: its tick box is the empty one, where it always is.
        const QImage drawn = lines_box->viewport()->grab().toImage();
        const QImage empty = part<QLabel>(d, "im_false")->pixmap().toImage();
        QCOMPARE(drawn.copy(1, 16, 13, 13), empty.convertToFormat(drawn.format()));
        d.bbt_okClick();
        QVERIFY(run_prgs[1].link == link.toStdString()); // shown, not changed
    }

    // The list hands the exit-on-connect option to the entry dialog, whose
    // conditions then show in the line.
    void conditions_through_modify_data() {
        QTest::addColumn<bool>("exit_on_connect");
        QTest::newRow("option off") << false;
        QTest::newRow("option on") << true;
    }
    void conditions_through_modify() {
        QFETCH(bool, exit_on_connect);
        bkt::ProgramTable run_prgs = filled_table(2), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        // Set before Modify is clicked, since the entry dialog opened from there is what needs the
        // option.
        d.set_exit_on_connect(exit_on_connect);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(1);
        // Starts as the opposite of the expected value, so the comparison at the end also fails if
        // the conditions dialog never opened.
        bool warned = !exit_on_connect;
        // The handlers are nested because the dialogs are: each call that opens one returns after
        // that dialog has closed. A handler therefore has to be in place before the call that
        // opens its dialog.
        when_modal("new", [&](QWidget* entry) {
            when_modal("conditions", [&](QWidget* c) {
                part<QCheckBox>(c, "cb_disconnect")->setChecked(true);
                // Read after the disconnect box is ticked and while the dialog is still open. A
                // closed dialog's label would count as not visible whatever the option.
                warned = part<QLabel>(c, "lb_exit_warning")->isVisible();
                part<QComboBox>(c, "co_link")->setEditText("ppp0");
                part<QSpinBox>(c, "sp_delay")->setValue(5);
                QTest::mouseClick(part<QPushButton>(c, "bbt_ok"), Qt::LeftButton);
            });
            static_cast<Tnew*>(entry)->bbt_conditionsClick();
            QTest::mouseClick(part<QPushButton>(entry, "bbt_ok"), Qt::LeftButton);
        });
        part<QPushButton>(d, "bbt_modify")->click();
        QCOMPARE(warned, exit_on_connect);
        // Three changes made two dialogs deep show in the line of row 1, while row 0 stays as it
        // was.
        QCOMPARE(lines(d), (QStringList{"p0", "p1 ↓ [ppp0] +5 mp"}));
        QVERIFY(edit_prgs[1].on_disconnect && edit_prgs[1].delay_s == 5);
        QCOMPARE(edit_prgs[1].link, std::string("ppp0"));
        QVERIFY(!run_prgs[1].on_disconnect); // committed only by the list's OK
    }

    // Opened from the tray menu, F1 here and in the entry dialog opens help.
    void f1_opens_help_and_keeps_the_dialog() {
        MainFixture fx;
        Tmain w(fx.services());
        bool kept = false;
        when_modal("programs", [&](QWidget* dialog) {
            auto* d = static_cast<Tprograms*>(dialog);
            QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_F1, Qt::ShiftModifier);
            QTest::keyClick(part<QPushButton>(d, "bbt_ok"), Qt::Key_F1);
            // Noted before the test closes the dialog itself, so it tells whether asking for help
            // had closed it.
            kept = d->isVisible();
            when_modal("new", [&](QWidget* entry) {
                QTest::keyClick(entry->focusWidget(), Qt::Key_F1);
                entry->close();
            });
            part<QPushButton>(d, "bbt_add")->click();
            d->close();
        });
        // Returns once the handler above has closed the dialog, so the results can be checked
        // right after it.
        w.pm_run_programsClick();
        QCOMPARE(fx.help->shown.size(), std::size_t(3));
        QVERIFY(kept);
    }

    // Opening from the tray menu item, then closing one way or another.
    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("commits");
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("enter") << "enter" << true;
        QTest::newRow("enter on cancel") << "enter on cancel" << false;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void closing() {
        QFETCH(QString, how);
        QFETCH(bool, commits);
        MainFixture fx;
        // Written before Tmain is made, because the window loads the table as it is built; the
        // count of 2 below relies on it.
        write(fx.ini(), two_entries);
        Tmain w(fx.services());
        // Turned on first, so that the test can see the menu go off while the dialog is open and
        // come back afterwards.
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(true);
        QCOMPARE(w.run_prgs.count(), 2);
        bool menu_off = false;
        when_modal("programs", [&](QWidget* dialog) {
            auto* d = static_cast<Tprograms*>(dialog);
            menu_off = !part<TPopupMenu>(w, "pm_tray")->AutoPopup();
            // Untick the first, tick the second, then drop the first.
            QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_Space);
            part<QListWidget>(d, "ls_programs")->setCurrentRow(1);
            QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_Space);
            part<QListWidget>(d, "ls_programs")->setCurrentRow(0);
            QTest::mouseClick(part<QPushButton>(d, "bbt_remove"), Qt::LeftButton);
            if (how == "ok")
                QTest::mouseClick(part<QPushButton>(d, "bbt_ok"), Qt::LeftButton);
            else if (how == "enter") {
                part<QListWidget>(d, "ls_programs")->setFocus();
                QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_Return);
            } else if (how == "enter on cancel") {
                // Focus has to be on Cancel before Return, or the key would go to the default
                // button and commit.
                part<QPushButton>(d, "bbt_cancel")->setFocus();
                QTest::keyClick(part<QPushButton>(d, "bbt_cancel"), Qt::Key_Return);
            } else if (how == "cancel")
                QTest::mouseClick(part<QPushButton>(d, "bbt_cancel"), Qt::LeftButton);
            else if (how == "esc")
                QTest::keyClick(part<QListWidget>(d, "ls_programs"), Qt::Key_Escape);
            else
                d->close();
        });
        // The timer fires inside the dialog's own loop, because pm_run_programsClick() does not
        // return until the dialog closes. A QPointer turns null when its object is destroyed,
        // which shows that the dialog is released and not just hidden.
        QPointer<QWidget> dialog;
        QTimer::singleShot(0, [&] { dialog = QApplication::activeModalWidget(); });
        w.pm_run_programsClick();
        QVERIFY(menu_off);
        QVERIFY(part<TPopupMenu>(w, "pm_tray")->AutoPopup());
        QTRY_VERIFY(dialog.isNull()); // released after closing
        const QByteArray file = read(fx.ini());
        // The options are unchanged, but the line ends are now CRLF where two_entries has bare
        // line feeds, so the file was written again however the dialog was closed.
        QVERIFY(file.startsWith("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=0\r\n"));
        if (commits) {
            QCOMPARE(w.run_prgs.count(), 1);
            QCOMPARE(w.run_prgs[0].name, std::string("b"));
            QVERIFY(w.run_prgs[0].run);
            QVERIFY(!file.contains("[a]"));
            // endsWith also shows that nothing follows "b". The two keys that two_entries lacks
            // appear with empty values.
            QVERIFY(
                file.endsWith("[b]\r\nFajl=/bin/b\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n"));
        } else {
            QCOMPARE(w.run_prgs.count(), 2);
            // The ticks are back to the loaded ones although Space flipped both in the dialog, so
            // those changes stayed in the working copy.
            QVERIFY(w.run_prgs[0].run && !w.run_prgs[1].run);
            // Rewritten all the same, from the committed table.
            QVERIFY(
                file.contains("[a]\r\nFajl=/bin/a\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n"));
            QVERIFY(
                file.endsWith("[b]\r\nFajl=/bin/b\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=0\r\n"));
        }
    }

    // A list that would read back as none once saved is not taken: OK says
    // so, the dialog stays open and nothing is committed; shortened, it is.
    void a_list_too_large_to_save_stays_open() {
        bkt::ProgramTable run_prgs = filled_table(MAX_PRGS), edit_prgs;
        for (int i = 0; i < MAX_PRGS; ++i)
            run_prgs[i].comm.assign(16400, 'x');
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // With one entry removed the list is still too large, but the working copy now differs
        // from run_prgs. The count of MAX_PRGS below thus proves that the refused OK committed
        // nothing.
        QTest::mouseClick(part<QPushButton>(d, "bbt_remove"), Qt::LeftButton);
        QString told;
        when_modal("too_large", [&](QWidget* box) {
            told = static_cast<QMessageBox*>(box)->text();
            // Closes the message box, which lets the click on OK below return.
            static_cast<QDialog*>(box)->accept();
        });
        QTest::mouseClick(part<QPushButton>(d, "bbt_ok"), Qt::LeftButton);
        QVERIFY2(told.contains(QStringLiteral("túl nagy")), qPrintable(told));
        QVERIFY(d.isVisible());
        QCOMPARE(run_prgs.count(), MAX_PRGS);
        // Five more removals, six with the first, bring the list down to a size that can be saved.
        // The same dialog then accepts OK, so the refusal leaves it usable.
        for (int removed = 1; removed < 6; ++removed)
            QTest::mouseClick(part<QPushButton>(d, "bbt_remove"), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(d, "bbt_ok"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(run_prgs.count(), MAX_PRGS - 6);
    }

    // A list written by a Windows build, in its code page: shown decoded,
    // written back byte for byte, and a field the user edits saved as UTF-8,
    // each value on its own.
    void windows_1250_list_data() {
        // stored is the piece of the original file that an edit changes, and saved is what has to
        // stand there afterwards. The byte F5 is ő in Windows-1250 and C5 91 in UTF-8. In the path
        // row the é changes from E9 to C3 A9 as well, although just " 2" was typed: an edited
        // value is saved in UTF-8 as a whole, while the others keep their bytes.
        QTest::addColumn<int>("field"); // 0 name, 1 path; -1 none
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("not edited") << -1 << QByteArray() << QByteArray();
        QTest::newRow("name edited")
            << 0 << QByteArray("[Levelez\xF5]") << QByteArray("[Levelez\xC5\x91 2]");
        QTest::newRow("path edited") << 1 << QByteArray("Fajl=/opt/lev\xE9l/levelez\xF5\r")
                                     << QByteArray("Fajl=/opt/lev\xC3\xA9l/levelez\xC5\x91 2\r");
    }
    void windows_1250_list() {
        QFETCH(int, field);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, saved);
        MainFixture fx;
        // Already laid out as the program saves it, with CRLF and all keys present, so any byte
        // that differs later comes from the handling of the text and not from the layout.
        const QByteArray file = "Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n\r\n"
                                "[Levelez\xF5]\r\nFajl=/opt/lev\xE9l/levelez\xF5\r\n"
                                "Parancsok=-f \xFAj\r\nKonyvtar=/home/\xE1rv\xED\xE1/\r\n"
                                "Futtatas=1\r\n";
        write(fx.ini(), file);
        Tmain w(fx.services());
        QStringList shown, fields, shown_after;
        when_modal("programs", [&](QWidget* dialog) {
            auto* d = static_cast<Tprograms*>(dialog);
            shown = lines(*d);
            when_modal("new", [&](QWidget* entry) {
                auto* e = static_cast<Tnew*>(entry);
                fields = QStringList{
                    part<QLineEdit>(e, "ed_name")->text(), part<QLineEdit>(e, "ed_path")->text(),
                    part<QLineEdit>(e, "ed_comm")->text(), part<QLineEdit>(e, "ed_work")->text()};
                if (field >= 0) {
                    QLineEdit* edit =
                        field == 0 ? part<QLineEdit>(e, "ed_name") : part<QLineEdit>(e, "ed_path");
                    // Puts the cursor at the end and drops any selection, as typing over selected
                    // text would replace it instead of adding to it.
                    edit->end(false);
                    QTest::keyClicks(edit, " 2");
                }
                QTest::mouseClick(part<QPushButton>(e, "bbt_ok"), Qt::LeftButton);
            });
            // Modify works on the single line, which is selected on opening. The click returns
            // after the entry dialog has closed, so shown_after reads the updated list.
            part<QPushButton>(d, "bbt_modify")->click();
            shown_after = lines(*d);
            QTest::mouseClick(part<QPushButton>(d, "bbt_ok"), Qt::LeftButton);
        });
        w.pm_run_programsClick();
        QCOMPARE(shown, QStringList{"Levelező"});
        QCOMPARE(fields, (QStringList{"Levelező", "/opt/levél/levelező", "-f új", "/home/árvíá/"}));
        // The line shows the name and not the path, so it changes for field 0 alone.
        QCOMPARE(shown_after, QStringList{field == 0 ? "Levelező 2" : "Levelező"});
        QByteArray expected = file;
        if (field >= 0) {
            // replace() does nothing when the text is not found, so this check makes sure that the
            // expected file really differs from the original one.
            QVERIFY(expected.contains(stored));
            expected.replace(stored, saved);
        }
        QCOMPARE(read(fx.ini()), expected);
    }

    // The launcher may end the program while the dialog is open.
    void exit_on_connect_ends_the_dialog_without_commit() {
        MainFixture fx;
        write(fx.ini(), two_entries);
        // The test owns the window through the unique_ptr, and the QPointer beside it would turn
        // null if the program deleted the window while ending.
        auto w = std::make_unique<Tmain>(fx.services());
        QPointer<Tmain> guard(w.get());
        // The option comes from the file written above; without it a connection would start
        // programs but not end the program.
        QVERIFY(part<QAction>(w, "pm_exit_on_connect")->isChecked());
        std::vector<bkt::LaunchStep> started;
        when_modal("programs", [&](QWidget* dialog) {
            auto* d = static_cast<Tprograms*>(dialog);
            QTest::keyClick(part<QListWidget>(d, "ls_programs"),
                            Qt::Key_Space); // untick "a" in the working copy
            // Stands in for the connection arriving while the dialog is open. "a" has just been
            // unticked in the working copy, yet it must still be started, since the launcher works
            // from the committed table.
            w->inetdetConnect(nullptr);
            started = fx.starter->started;
            // The dialog's loop may still handle pending releases before it returns.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        // Queued so that the dialog opens from within the main loop. With w.get() as the context
        // object, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, w.get(), &Tmain::pm_run_programsClick);
        // The real loop, so that ending the program ends it as it would.
        QApplication::exec();
        QVERIFY(bkt::application_terminated());
        // One start and not two: "a" is ticked in the committed table and "b" is not.
        QCOMPARE(started.size(), std::size_t(1));
        QCOMPARE(started[0].path, std::string("/bin/a"));
        QCOMPARE(w->run_prgs.count(), 2);
        // Still ticked, so ending the program closed the dialog without taking over the working
        // copy.
        QVERIFY(w->run_prgs[0].run);
        const QByteArray file = read(fx.ini());
        QVERIFY(file.contains("[a]\r\nFajl=/bin/a\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n"));
        QVERIFY(file.endsWith("[b]\r\nFajl=/bin/b\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=0\r\n"));
        QVERIFY(guard); // left to its owner, with the menu off
        QVERIFY(w->closing() && !part<TPopupMenu>(w, "pm_tray")->AutoPopup());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The entry dialog's answer decides what Add and Modify change.
    void add_and_modify_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("add accepted")
            << 2 << true << true << QStringList{"p0", "p1", "new"} << "11101";
        QTest::newRow("add abandoned") << 2 << true << false << QStringList{"p0", "p1"} << "11101";
        QTest::newRow("add fills the table")
            << MAX_PRGS - 1 << true << true << QStringList{} << "01101";
        QTest::newRow("modify accepted")
            << 2 << false << true << QStringList{"new", "p1"} << "11101";
        QTest::newRow("modify abandoned")
            << 2 << false << false << QStringList{"p0", "p1"} << "11101";
    }
    void add_and_modify() {
        QFETCH(int, n);
        QFETCH(bool, add);
        QFETCH(bool, accepted);
        QFETCH(QStringList, after);
        QFETCH(QString, buttons);
        bkt::ProgramTable run_prgs = filled_table(n), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Moved away from where the window system placed it, so that an equal position of the
        // entry dialog is no coincidence.
        d.move(40, 30);
        bool handed_over = false;
        when_modal("new", [&](QWidget* entry) {
            auto* e = static_cast<Tnew*>(entry);
            // The entry dialog must open at the list's position, with an empty name for Add and
            // with that of the selected entry, "p0", for Modify. The flag stays false if it never
            // opens.
            handed_over = entry->pos() == d.pos() &&
                          part<QLineEdit>(e, "ed_name")->text() == (add ? "" : "p0");
            if (accepted) {
                part<QLineEdit>(e, "ed_name")->setText("new");
                part<QLineEdit>(e, "ed_path")->setText("/bin/new");
                // The handler is called directly; close() in the other branch stands for giving
                // up, and then neither table may change.
                e->bbt_okClick();
            } else {
                entry->close();
            }
        });
        (add ? part<QPushButton>(d, "bbt_add") : part<QPushButton>(d, "bbt_modify"))->click();
        QVERIFY(handed_over);
        // The count grows by one in a single case, an accepted Add. With n = 2 that gives 3, and 2
        // in the other three combinations.
        QCOMPARE(edit_prgs.count(), n + (add && accepted ? 1 : 0));
        QCOMPARE(part<QListWidget>(d, "ls_programs")->count(), edit_prgs.count());
        QCOMPARE(d.ItemIndex(), 0); // the selection stays where it was
        QCOMPARE(enabled(d), buttons);
        if (!after.isEmpty()) QCOMPARE(lines(d), after);
        // Index n is the first free place before the click, so this shows that the new entry was
        // appended. It also covers the full table, whose list is not compared above.
        if (add && accepted)
            QCOMPARE(part<QListWidget>(d, "ls_programs")->item(n)->text(), QStringLiteral("new"));
        // Opening Modify and closing it again must leave the entry's fields alone.
        if (!accepted && !add) QVERIFY(same(edit_prgs[0], run_prgs[0]));
        // The committed table keeps its size in each case, because OK was pressed in the entry
        // dialog at most and never in the list.
        QCOMPARE(run_prgs.count(), n);
    }
};

// Supplies a main() that creates a QApplication, which widgets need, and runs the tests. The moc
// output is included below because the class with Q_OBJECT is defined in a .cpp file and not in a
// header.
QTEST_MAIN(TestPrograms)
#include "test_programs.moc"
