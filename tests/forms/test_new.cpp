// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "components/BrowseFolder.h"
#include "core/inifile.h"
#include "form_parts.h"
#include "forms/u_new.h"
#include "forms/u_programs.h"
#include "layout.h"
#include "modal.h"
#include "program_table.h"
#include "widgets/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <tuple>

namespace {

// Compares five members and leaves out on_disconnect, link and delay_s. Tests that care about the
// conditions use the struct's own == instead, so a change to a condition passes unnoticed here.
bool same(const ARRAY_RUN_PRGS_TYPE& a, const ARRAY_RUN_PRGS_TYPE& b) {
    return a.name == b.name && a.path == b.path && a.comm == b.comm && a.work == b.work &&
           a.run == b.run;
}

// Reads the rows from top to bottom, so one comparison with an expected list checks the texts,
// their order and their number.
QStringList lines(const Tprograms& d) {
    QStringList out;
    for (int i = 0; i < part<QListWidget>(d, "ls_programs")->count(); ++i)
        out << part<QListWidget>(d, "ls_programs")->item(i)->text();
    return out;
}

// The cast is unchecked. It holds because callers use it on the widget that when_modal hands them
// for the name "new", which is the entry dialog.
Tnew* entry(QWidget* w) {
    return static_cast<Tnew*>(w);
}

// Where the list dialog would put the entry dialog.
const QPoint over_the_list{70, 50};

// The conditions dialog's fields as the user sees them.
struct ShownConditions {
    // The tests expect delays of 0 or more, so the -1 below still shows when a handler never ran
    // and nothing was copied in.
    bool connect = false;
    bool disconnect = false;
    QString link;
    int delay = -1;
    bool warning = false;
};

// Call this while the dialog is on screen: isVisible is false for a label in a hidden window, so
// after closing the warning would read as absent. The values are listed in the order of the
// struct's members.
ShownConditions shown_conditions(QWidget* c) {
    return {part<QCheckBox>(c, "cb_connect")->isChecked(),
            part<QCheckBox>(c, "cb_disconnect")->isChecked(),
            part<QComboBox>(c, "co_link")->currentText(), part<QSpinBox>(c, "sp_delay")->value(),
            part<QLabel>(c, "lb_exit_warning")->isVisible()};
}

// A modified entry with every condition set.
ARRAY_RUN_PRGS_TYPE conditioned(std::string link) {
    // The entry starts unticked (run false), set for disconnecting, with a delay of 42. Starting
    // unticked lets the tests see whether the entry dialog's OK ticked it.
    return {"Mail", "/usr/bin/mail", "-v", "/tmp/", false, true, std::move(link), 42};
}

// The tree shows a filtering proxy, so its current index has to be mapped back to the file system
// model before a path can be asked for. With no current item the mapping gives an invalid index
// and the path comes out empty.
QString browse_current(QWidget* dialog) {
    auto* tree = dialog->findChild<QTreeView*>("tree");
    auto* proxy = static_cast<QSortFilterProxyModel*>(tree->model());
    return static_cast<QFileSystemModel*>(proxy->sourceModel())
        ->filePath(proxy->mapToSource(tree->currentIndex()));
}

} // namespace

// QTest runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. Dialogs that block are driven by a handler given to when_modal
// beforehand. The scratch folder lives as long as the test object and is shared: file_dialog works
// under "bin" in it and start_directory under "w", so they don't meet.
class TestNew : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    // QTest calls this before each test function, and again before each data row, so a terminated
    // state left by one test does not reach the next.
    void init() { bkt::reset_application_terminated(); }

    // Checks a fresh Add dialog in two stages: geometry, texts and settings before it is shown,
    // then position, focus and tab order, which need a window on screen.
    void layout() {
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        QCOMPARE(d.objectName(), QString("new"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Futtatandó programok - Új program"));
        // The faults come back as text, empty when everything matches, and QVERIFY2 prints it.
        // Rectangles are x, y, width, height. Each label and its field form a step of 40: labels
        // at 8, 48, 88 and 128, fields 16 lower. The lowest button ends at 184 + 25 = 209 and the
        // rightmost at 320 + 33 = 353, which leaves a margin of 8 in a form of 361 by 217.
        const QString faults = dialog_faults(
            &d, {361, 217},
            {{"lb_name", {8, 8, 305, 17}, "Program neve:", part<QLabel>(d, "lb_name")},
             {"ed_name", {8, 24, 305, 21}, "", part<QLineEdit>(d, "ed_name")},
             {"lb_path", {8, 48, 305, 17}, "Program elérési útja:", part<QLabel>(d, "lb_path")},
             {"ed_path", {8, 64, 305, 21}, "", part<QLineEdit>(d, "ed_path")},
             {"bbt_path", {320, 58, 33, 33}, "", part<QPushButton>(d, "bbt_path")},
             {"lb_comm",
              {8, 88, 305, 17},
              "Program parancssori paraméterei:",
              part<QLabel>(d, "lb_comm")},
             {"ed_comm", {8, 104, 305, 21}, "", part<QLineEdit>(d, "ed_comm")},
             {"lb_work",
              {8, 128, 305, 17},
              "Program induló könyvtára:",
              part<QLabel>(d, "lb_work")},
             {"ed_work", {8, 144, 305, 21}, "", part<QLineEdit>(d, "ed_work")},
             {"bbt_work", {320, 138, 33, 33}, "", part<QPushButton>(d, "bbt_work")},
             {"bev_line", {8, 176, 305, 9}, "", part<QFrame>(d, "bev_line")},
             {"bbt_ok", {8, 184, 201, 25}, "&Ok", part<QPushButton>(d, "bbt_ok")},
             {"bbt_cancel", {216, 184, 97, 25}, "&Mégsem", part<QPushButton>(d, "bbt_cancel")},
             {"bbt_conditions", {320, 180, 33, 33}, "", part<QPushButton>(d, "bbt_conditions")}});
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(part<QPushButton>(d, "bbt_path")->iconSize(), QSize(16, 16));
        QCOMPARE(part<QPushButton>(d, "bbt_conditions")->iconSize(), QSize(16, 16));
        QCOMPARE(part<QPushButton>(d, "bbt_conditions")->toolTip(), QStringLiteral("Feltételek"));
        // The button has a picture and no text, so without this name a screen reader would have
        // nothing to read.
        QCOMPARE(part<QPushButton>(d, "bbt_conditions")->accessibleName(),
                 QStringLiteral("Feltételek"));
        QCOMPARE(part<QPushButton>(d, "bbt_ok")->iconSize(), QSize(18, 18));
        // OK is the default button from the start but disabled while the name is empty, so Enter
        // does nothing until the entry can be stored.
        QVERIFY(part<QPushButton>(d, "bbt_ok")->isDefault() &&
                !part<QPushButton>(d, "bbt_ok")->isEnabled());
        QVERIFY(!part<QPushButton>(d, "bbt_cancel")->isDefault());

        // The folder browser as the dialog sets it up.
        QVERIFY(d.bdlg->Flags == (TBrowseInfoFlagSet{bfFileSysDirsOnly, bfStatusText}));
        // start_directory checks the same settings from the other side, by what the opened browser
        // shows: an empty status text and no custom button.
        QVERIFY(!d.bdlg->ShowPathInStatusArea && !d.bdlg->SyncCustomButton);
        QVERIFY(!d.bdlg->CustomButtonVisible && d.bdlg->RootFolder == foDesktopExpanded);

        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.pos(), QPoint(70, 50));
        // Focus arrives through the event loop some time after the window is exposed, so this
        // retries instead of comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>(d, "ed_name"));
        const QList<QWidget*> order = {
            part<QLineEdit>(d, "ed_name"),         part<QLineEdit>(d, "ed_path"),
            part<QPushButton>(d, "bbt_path"),      part<QLineEdit>(d, "ed_comm"),
            part<QLineEdit>(d, "ed_work"),         part<QPushButton>(d, "bbt_work"),
            part<QPushButton>(d, "bbt_ok"),        part<QPushButton>(d, "bbt_cancel"),
            part<QPushButton>(d, "bbt_conditions")};
        QList<QWidget*> seen;
        // The focus chain is a ring through the widgets of the window, so the walk starts at the
        // name field and ends when it comes back there.
        QWidget* w = part<QLineEdit>(d, "ed_name");
        do {
            // The chain also holds labels, frames and disabled widgets, which Tab passes over.
            // Dropping them leaves the stops a user really meets.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) seen << w;
            w = w->nextInFocusChain();
        } while (w != part<QLineEdit>(d, "ed_name"));
        // Index 6 of the expected order is bbt_ok. Joining the first six and those from index 7 on
        // leaves eight stops out of nine.
        QCOMPARE(seen, order.mid(0, 6) + order.mid(7)); // OK is off until there is a name
    }

    // A screen reader names each field by the label in front of it.
    void fields_are_named_by_their_labels() {
        // Called before the first query, because Qt keeps the accessible interface it has once
        // made for an object.
        bkt::install_accessibility();
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        for (const auto& [label, field] :
             {std::pair{part<QLabel>(d, "lb_name"), part<QLineEdit>(d, "ed_name")},
              {part<QLabel>(d, "lb_path"), part<QLineEdit>(d, "ed_path")},
              {part<QLabel>(d, "lb_comm"), part<QLineEdit>(d, "ed_comm")},
              {part<QLabel>(d, "lb_work"), part<QLineEdit>(d, "ed_work")}}) {
            // The buddy is what ties a label to its field in Qt. The checks after it confirm that
            // the tie also comes through the accessibility interface, as a name and as a relation.
            QCOMPARE(label->buddy(), field);
            QAccessibleInterface* f = QAccessible::queryAccessibleInterface(field);
            QCOMPARE(f->text(QAccessible::Name), label->text());
            const auto by = f->relations(QAccessible::Label);
            // A failed QCOMPARE leaves the function, so first() below is not reached with an empty
            // list.
            QCOMPARE(by.size(), 1);
            QCOMPARE(by.first().first->object(), label);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(part<QFrame>(d, "bev_line"))->role(),
                 QAccessible::Separator);
    }

    // Looks at the conditions dialog from inside its own modal run. The handler copies what it
    // sees into locals, and the checks come after the click has returned, because a failed check
    // in the lambda would leave the lambda but not the test.
    void conditions_layout() {
        bkt::install_accessibility();
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // In the free corner under the start-folder button, over nothing else.
        const QRect corner = part<QPushButton>(d, "bbt_conditions")->geometry();
        QVERIFY(d.rect().contains(corner));
        // Windows owned by the dialog are direct children too, but their geometry is in screen
        // coordinates and can't be compared with the button's, hence the isWindow test.
        for (QWidget* other : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!other->isWindow() && other->objectName() != "bbt_conditions")
                QVERIFY2(!other->geometry().intersects(corner), qPrintable(other->objectName()));

        // The starting texts are wrong on purpose: the checks below want both empty, so the test
        // fails if the handler never ran.
        QString faults = "not opened", boxes = "not opened", title;
        QPoint at;
        ShownConditions fresh;
        QList<QWidget*> seen, order;
        QStringList mnemonics;
        // Label, and the label a screen reader finds for its field. (Qt on Linux names
        // a combo box by its text, and its label by this relation.)
        QList<std::pair<QString, QString>> named;
        bool fits = false, ok_default = false;
        // The handler has to be in place before bbt_conditionsClick, since that call does not
        // return until the dialog is closed.
        when_modal("conditions", [&](QWidget* c) {
            boxes.clear();
            title = c->windowTitle();
            at = c->pos();
            // Taken before anything in the dialog is touched, so these are the values a new entry
            // opens with.
            fresh = shown_conditions(c);
            // Check boxes carry no picture, which dialog_faults asks of every button.
            for (const auto& [name, geometry, text] :
                 {std::tuple{"cb_connect", QRect(8, 8, 265, 17), "&Kapcsolódáskor"},
                  {"cb_disconnect", QRect(8, 28, 265, 17), "&Bontáskor"}}) {
                // Names of boxes that differ are collected rather than stopping at the first, so a
                // failure lists them together.
                auto* box = part<QCheckBox>(c, name);
                if (box->geometry() != geometry || box->text() != QString::fromUtf8(text))
                    boxes += QLatin1String(name) + ' ';
            }
            // The margins are 8 again: the buttons end at 180 + 25 = 205 in a height of 213, and
            // at 176 + 97 = 273 in a width of 281. The warning label has a fixed place, so it
            // takes up room even while hidden.
            faults = dialog_faults(c, {281, 213},
                                   {{"lb_link", {8, 52, 265, 17}, "&Csak ezen a kapcsolaton:"},
                                    {"co_link", {8, 68, 265, 21}},
                                    {"lb_delay", {8, 99, 121, 17}, "Kés&leltetés (mp):"},
                                    {"sp_delay", {136, 96, 73, 21}},
                                    {"lb_exit_warning", {8, 124, 265, 45}},
                                    {"bev_line", {8, 172, 265, 9}},
                                    {"bbt_ok", {8, 180, 161, 25}, "&Ok"},
                                    {"bbt_cancel", {176, 180, 97, 25}, "&Mégsem"}});
            auto* warning = part<QLabel>(c, "lb_exit_warning");
            // heightForWidth gives -1 when a widget has no height that depends on its width, and
            // that would pass the upper limit alone. The test for more than 0 rules it out, so the
            // wrapped text must truly fit in the label's 45 pixels.
            fits = warning->wordWrap() && warning->heightForWidth(warning->width()) > 0 &&
                   warning->heightForWidth(warning->width()) <= warning->height();
            ok_default = part<QPushButton>(c, "bbt_ok")->isDefault();
            order = {part<QCheckBox>(c, "cb_connect"), part<QCheckBox>(c, "cb_disconnect"),
                     part<QComboBox>(c, "co_link"),    part<QSpinBox>(c, "sp_delay"),
                     part<QPushButton>(c, "bbt_ok"),   part<QPushButton>(c, "bbt_cancel")};
            // The same ring walk as in layout, with two more conditions: the widget must be
            // visible and a direct child of the dialog, which keeps out the inner parts of the
            // combo box and the spin box.
            QWidget* w = order.first();
            do {
                // The fields' own line edits stand in for their fields.
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
                    w->parentWidget() == c)
                    seen << w;
                w = w->nextInFocusChain();
            } while (w != order.first());
            // Check boxes and push buttons are both QAbstractButtons, so this gives four letters.
            // The labels with a buddy add two more, which makes the six expected below.
            for (auto* button : c->findChildren<QAbstractButton*>())
                mnemonics << QKeySequence::mnemonic(button->text()).toString();
            for (auto* label : c->findChildren<QLabel*>()) {
                // The warning label belongs to no field and so has no letter to contribute.
                if (!label->buddy()) continue;
                mnemonics << QKeySequence::mnemonic(label->text()).toString();
                const auto by = QAccessible::queryAccessibleInterface(label->buddy())
                                    ->relations(QAccessible::Label);
                // With no relation, or more than one, an empty text is stored. The comparison
                // after the run then fails cleanly instead of first() being called on an empty
                // list.
                named.append({label->text(), by.size() == 1
                                                 ? by.first().first->text(QAccessible::Name)
                                                 : QString()});
            }
            c->close();
        });
        // Blocks until the handler has closed the dialog, so the locals are filled in by the next
        // line.
        d.bbt_conditionsClick();
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(boxes, QString());
        QCOMPARE(title, QStringLiteral("Feltételek"));
        QCOMPARE(at, d.pos()); // over the entry dialog
        QVERIFY(ok_default);
        QVERIFY(fits);
        QCOMPARE(seen, order);
        // A new entry is ticked by OK, and the dialog says so.
        QVERIFY(fresh.connect && !fresh.disconnect && !fresh.warning);
        QCOMPARE(fresh.link, QStringLiteral("bármelyik"));
        QCOMPARE(fresh.delay, 0);
        // Each Alt letter reaches one control.
        QCOMPARE(mnemonics.size(), 6);
        // QKeySequence::mnemonic gives an empty sequence for a text without an Alt letter, so an
        // empty string here means a control that lost its letter.
        QVERIFY(!mnemonics.contains(QString()));
        // A set drops duplicates, so equal sizes mean that no two controls share a letter.
        QCOMPARE(QSet<QString>(mnemonics.begin(), mnemonics.end()).size(), mnemonics.size());
        QCOMPARE(named.size(), 2);
        // The label's text carries the ampersand of its Alt letter, while the name given to a
        // screen reader does not, so it is removed before comparing.
        for (const auto& [label, read] : named)
            QCOMPARE(read, QString(label).remove('&'));
        QVERIFY(slot.name.empty() && !slot.run); // closing stored nothing
    }

    // The link is stored as bytes. Exactly "ppp" and "wwan" are shown as list texts and an empty
    // link as "bármelyik"; anything else is shown as it is. So "PPP" and "ppp*" must not be
    // mistaken for the dial-up item.
    void conditions_show_the_entry_data() {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("shown");
        QTest::newRow("any link") << QByteArray() << QStringLiteral("bármelyik");
        QTest::newRow("dial-up") << QByteArray("ppp") << QStringLiteral("betárcsázós (PPP)");
        QTest::newRow("mobile") << QByteArray("wwan") << QStringLiteral("mobil (wwan)");
        QTest::newRow("pattern") << QByteArray("ppp*") << QStringLiteral("ppp*");
        QTest::newRow("other case") << QByteArray("PPP") << QStringLiteral("PPP");
        // The link's bytes are read as Windows-1250, where E9 is é. The escape ends before "t",
        // which is not a hexadecimal digit.
        QTest::newRow("Windows-1250 bytes") << QByteArray("\xE9th?") << QStringLiteral("éth?");
    }
    // Opens the conditions, confirms them unchanged, then confirms the entry. The slot must come
    // out equal in each member, also for links that are shown under another text than the one
    // stored.
    void conditions_show_the_entry() {
        QFETCH(QByteArray, link);
        QFETCH(QString, shown);
        ARRAY_RUN_PRGS_TYPE slot = conditioned(link.toStdString());
        // The dialog writes to the slot it was given, so the comparison needs a copy made
        // beforehand.
        const ARRAY_RUN_PRGS_TYPE before = slot;
        Tnew d(slot, false, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        ShownConditions seen;
        when_modal("conditions", [&](QWidget* c) {
            seen = shown_conditions(c);
            QTest::mouseClick(part<QPushButton>(c, "bbt_ok"), Qt::LeftButton);
        });
        d.bbt_conditionsClick();
        QVERIFY(!seen.connect && seen.disconnect);
        QCOMPARE(seen.link, shown);
        QCOMPARE(seen.delay, 42);
        // OK on what was shown keeps every byte, and the tick as it was left.
        d.bbt_okClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The entry started unticked and stays so. An OK in the conditions dialog makes its
        // connect box count, where otherwise the entry dialog's OK ticks the entry, as
        // conditions_cancel_drops_them shows.
        QVERIFY(slot == before);
    }

    // The conditions dialog's OK keeps its values until the entry dialog's OK.
    void conditions_ok_stores_through_entry_ok_data() {
        // Each row starts from a stored link, changes it by picking an item or by typing, and
        // names the bytes to be stored. The picks used are 0 for any link, 1 for dial-up and 2 for
        // mobile.
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<int>("pick");     // an item of the link list, or -1
        QTest::addColumn<QString>("type"); // typed into the link field, when given
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("by_enter");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("typed pattern, Enter")
            << QByteArray() << -1 << "ppp*" << false << true << 10 << true << QByteArray("ppp*");
        QTest::newRow("mobile picked")
            << QByteArray() << 2 << QString() << true << false << 0 << false << QByteArray("wwan");
        QTest::newRow("back to any link")
            << QByteArray("ppp") << 0 << QString() << true << true << 3600 << false << QByteArray();
        // The typed name begins with the stored kind "wwan" but is a different value. It must be
        // stored as typed and not pulled back to the list item.
        QTest::newRow("a name under an item's kind") << QByteArray("wwan") << -1 << "wwan0" << true
                                                     << false << 5 << true << QByteArray("wwan0");
        // Typing an item's shown text counts as choosing that item, so the short kind "ppp" is
        // stored and not the text.
        QTest::newRow("an item's text typed") << QByteArray("x") << -1 << "betárcsázós (PPP)"
                                              << false << false << 0 << false << QByteArray("ppp");
        QTest::newRow("Windows-1250 bytes replaced")
            << QByteArray("\xE9*") << 1 << QString() << true << false << 1 << true
            << QByteArray("ppp");
    }
    // Sets the conditions by keys and mouse, then checks three moments: nothing in the slot after
    // the conditions dialog's OK, the kept values when it is opened again, and the slot filled
    // after the entry dialog's OK.
    void conditions_ok_stores_through_entry_ok() {
        QFETCH(QByteArray, link);
        QFETCH(int, pick);
        QFETCH(QString, type);
        QFETCH(bool, connect);
        QFETCH(bool, disconnect);
        QFETCH(int, delay);
        QFETCH(bool, by_enter);
        QFETCH(QByteArray, stored);
        ARRAY_RUN_PRGS_TYPE slot = conditioned(link.toStdString());
        // Both flags start as the opposite of what the row wants, because the handler presses
        // Space once on each box. For connect true the box opens unticked and Space ticks it.
        slot.run = !connect;
        slot.on_disconnect = !disconnect;
        const ARRAY_RUN_PRGS_TYPE before = slot;
        Tnew d(slot, false, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        bool accepted = false;
        when_modal("conditions", [&](QWidget* c) {
            QTest::keyClick(part<QCheckBox>(c, "cb_connect"), Qt::Key_Space);
            QTest::keyClick(part<QCheckBox>(c, "cb_disconnect"), Qt::Key_Space);
            auto* links = part<QComboBox>(c, "co_link");
            if (pick >= 0) links->setCurrentIndex(pick);
            // A null text means that the row types nothing. The rows that type pass a literal,
            // which is not null.
            if (!type.isNull()) {
                // Inserted, as typing does: keyClicks knows only Latin-1 keys.
                links->lineEdit()->selectAll();
                links->lineEdit()->insert(type);
            }
            auto* seconds = part<QSpinBox>(c, "sp_delay");
            seconds->setFocus();
            // Selecting first makes the typed digits replace the 42 of the starting entry instead
            // of joining it.
            seconds->selectAll();
            QTest::keyClicks(seconds, QString::number(delay));
            // Enter goes to the field the row is about: the link's line edit when something was
            // typed there, otherwise the spin box. Both must pass it on to the default button.
            if (by_enter)
                QTest::keyClick(type.isNull() ? static_cast<QWidget*>(seconds) : links->lineEdit(),
                                Qt::Key_Return);
            else
                QTest::mouseClick(part<QPushButton>(c, "bbt_ok"), Qt::LeftButton);
            // Read inside the handler, while the dialog certainly still exists.
            accepted = static_cast<QDialog*>(c)->result() == QDialog::Accepted;
            if (c->isVisible()) c->close(); // so a failed Enter ends the test, not hangs it
        });
        d.bbt_conditionsClick();
        QVERIFY(accepted);
        QVERIFY(slot == before); // pending until the entry dialog's OK

        // Opened again, it shows what it kept; Mégsem there drops nothing kept before.
        ShownConditions again;
        when_modal("conditions", [&](QWidget* c) {
            again = shown_conditions(c);
            QTest::mouseClick(part<QPushButton>(c, "bbt_cancel"), Qt::LeftButton);
        });
        d.bbt_conditionsClick();
        QCOMPARE(again.connect, connect);
        QCOMPARE(again.disconnect, disconnect);
        QCOMPARE(again.delay, delay);

        d.bbt_okClick();
        // Starting from the old entry and changing four members makes the final == check also that
        // name, path, parameters and start folder were left alone.
        ARRAY_RUN_PRGS_TYPE expected = before;
        expected.run = connect;
        expected.on_disconnect = disconnect;
        expected.link = stored.toStdString();
        expected.delay_s = delay;
        // Compared on its own first, because QCOMPARE prints both byte strings on failure while
        // the QVERIFY below reports no values.
        QCOMPARE(QByteArray::fromStdString(slot.link), stored);
        QVERIFY(slot == expected);
    }

    void conditions_cancel_drops_them_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Mégsem") << "Mégsem";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close box";
    }
    // Changes the conditions, leaves by one of three ways, and checks that none of the changes
    // reaches the slot, either at once or through the entry dialog's later OK.
    void conditions_cancel_drops_them() {
        QFETCH(QString, how);
        ARRAY_RUN_PRGS_TYPE slot = conditioned("ppp");
        const ARRAY_RUN_PRGS_TYPE before = slot;
        Tnew d(slot, false, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        bool rejected = false;
        when_modal("conditions", [&](QWidget* c) {
            // Each of the four values is moved away from what the entry holds (false, true, "ppp",
            // 42), so a leak of any one of them would show in the slot.
            part<QCheckBox>(c, "cb_connect")->setChecked(true);
            part<QCheckBox>(c, "cb_disconnect")->setChecked(false);
            part<QComboBox>(c, "co_link")->setEditText("wwan*");
            part<QSpinBox>(c, "sp_delay")->setValue(7);
            if (how == "Mégsem")
                QTest::mouseClick(part<QPushButton>(c, "bbt_cancel"), Qt::LeftButton);
            else if (how == "Esc")
                QTest::keyClick(part<QComboBox>(c, "co_link")->lineEdit(), Qt::Key_Escape);
            else
                c->close();
            // A dialog that is still open also has the result Rejected, since that is the value 0
            // it starts with. The dialog must be hidden as well for this to mean that it was
            // cancelled.
            rejected = !c->isVisible() && static_cast<QDialog*>(c)->result() == QDialog::Rejected;
            // If the chosen way failed to close the dialog, this ends its modal run so that the
            // test fails instead of hanging.
            if (c->isVisible()) c->close();
        });
        d.bbt_conditionsClick();
        QVERIFY(rejected);
        // Cancelling, and Esc above all, must end with the conditions dialog and not go on to
        // close the entry dialog behind it.
        QVERIFY(d.isVisible());
        QVERIFY(slot == before);
        // The entry dialog's OK then ticks as always and keeps the rest.
        d.bbt_okClick();
        ARRAY_RUN_PRGS_TYPE expected = before;
        // No conditions were confirmed, so OK ticks the entry: run goes from false to true and the
        // other members stay.
        expected.run = true;
        QVERIFY(slot == expected);
    }

    // A Modify that leaves the conditions alone keeps them, bytes and all.
    void modify_without_conditions_keeps_them() {
        // These bytes are not valid UTF-8, so a link decoded as UTF-8 and written back would come
        // out changed.
        ARRAY_RUN_PRGS_TYPE slot = conditioned("\xE9th*\xFF");
        const ARRAY_RUN_PRGS_TYPE before = slot;
        Tnew d(slot, false, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Name and path are both filled in, so OK is enabled and Enter in a field presses it.
        QTest::keyClick(part<QLineEdit>(d, "ed_name"), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        ARRAY_RUN_PRGS_TYPE expected = before;
        expected.run = true;
        QVERIFY(slot == expected);
        QCOMPARE(QByteArray::fromStdString(slot.link), QByteArray("\xE9th*\xFF"));
    }

    // The warning needs both the option and the disconnect box. The last column is the state after
    // the box has been flipped once: with the option on and the box off, it goes from hidden to
    // shown.
    void exit_on_connect_warning_data() {
        QTest::addColumn<bool>("exit_on_connect");
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("after_a_flip");
        QTest::newRow("option off") << false << true << false << false;
        QTest::newRow("option on, Bontáskor off") << true << false << false << true;
        QTest::newRow("option on, Bontáskor on") << true << true << true << false;
    }
    void exit_on_connect_warning() {
        QFETCH(bool, exit_on_connect);
        QFETCH(bool, disconnect);
        QFETCH(bool, opening);
        QFETCH(bool, after_a_flip);
        ARRAY_RUN_PRGS_TYPE slot = conditioned("");
        slot.on_disconnect = disconnect;
        Tnew d(slot, false, over_the_list);
        // Set before the conditions dialog is opened, since the warning must already be right when
        // it first appears.
        d.set_exit_on_connect(exit_on_connect);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Both results start as the opposite of the expected ones, so a handler that never runs
        // fails the test.
        bool first = !opening, flipped = !after_a_flip, inside = false;
        when_modal("conditions", [&](QWidget* c) {
            first = shown_conditions(c).warning;
            // Space flips the box as a user would, and the warning has to follow while the dialog
            // stays open.
            QTest::keyClick(part<QCheckBox>(c, "cb_disconnect"), Qt::Key_Space);
            flipped = shown_conditions(c).warning;
            inside = c->rect().contains(part<QLabel>(c, "lb_exit_warning")->geometry());
            c->close();
        });
        d.bbt_conditionsClick();
        QCOMPARE(first, opening);
        QCOMPARE(flipped, after_a_flip);
        QVERIFY(inside);
    }

    // The key is pressed in the conditions dialog but the signal is expected from the entry
    // dialog. It must come exactly once, and the conditions dialog must stay open.
    void f1_in_the_conditions_asks_for_help() {
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        QSignalSpy help(&d, &Tnew::help_requested);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        bool kept = false;
        when_modal("conditions", [&](QWidget* c) {
            QTest::keyClick(part<QSpinBox>(c, "sp_delay"), Qt::Key_F1);
            kept = c->isVisible();
            c->close();
        });
        d.bbt_conditionsClick();
        QCOMPARE(help.count(), 1);
        QVERIFY(kept);
    }

    void opening_data() {
        QTest::addColumn<bool>("is_new");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        // Add is given a filled slot on purpose: its fields must still open empty and OK disabled,
        // whatever the slot holds.
        QTest::newRow("add") << true << "x"
                             << "/bin/x" << false;
        QTest::newRow("modify") << false << "x"
                                << "/bin/x" << true;
        QTest::newRow("modify, blank name") << false << " \t"
                                            << "/bin/x" << false;
        QTest::newRow("modify, blank path") << false << "x"
                                            << "" << false;
    }
    // Nothing is typed or shown here, so the state of OK is what the constructor worked out from
    // the texts it put in the fields.
    void opening() {
        QFETCH(bool, is_new);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, ok);
        // Five members are given and the condition members are left at their defaults.
        ARRAY_RUN_PRGS_TYPE slot{name.toStdString(), path.toStdString(), "-v", "/tmp/", false};
        Tnew d(slot, is_new, over_the_list);
        QCOMPARE(d.windowTitle(),
                 is_new ? QStringLiteral("Futtatandó programok - Új program")
                        : QStringLiteral("Futtatandó programok - Program módosítása"));
        const QStringList texts = {
            part<QLineEdit>(d, "ed_name")->text(), part<QLineEdit>(d, "ed_path")->text(),
            part<QLineEdit>(d, "ed_comm")->text(), part<QLineEdit>(d, "ed_work")->text()};
        // Modify shows the texts untrimmed: the name of a blank and a tab appears as it is,
        // although it does not count as a name for OK.
        const QStringList expected =
            is_new ? QStringList{"", "", "", ""} : QStringList{name, path, "-v", "/tmp/"};
        QCOMPARE(texts, expected);
        QCOMPARE(part<QPushButton>(d, "bbt_ok")->isEnabled(), ok);
    }

    // OK follows the trimmed name and path as the user types; the parameters
    // and the start directory do not count.
    void check_ok_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("both") << "Mail"
                              << "/usr/bin/mail" << true;
        QTest::newRow("three blanks") << "   "
                                      << "/usr/bin/mail" << false;
        // Trimming serves only to decide whether OK is enabled. The blank in front is stored with
        // the name, as the check at the end of check_ok confirms.
        QTest::newRow("leading blank") << " Mail"
                                       << "/usr/bin/mail" << true;
        QTest::newRow("no path") << "Mail"
                                 << "" << false;
        QTest::newRow("blank path") << "Mail"
                                    << " " << false;
        QTest::newRow("nothing") << ""
                                 << "" << false;
    }
    void check_ok() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, ok);
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Real key presses go through the fields' change signals, so OK has to be updated on the
        // way and not just at opening.
        QTest::keyClicks(part<QLineEdit>(d, "ed_name"), name);
        QTest::keyClicks(part<QLineEdit>(d, "ed_path"), path);
        // Parameters and start folder are filled in for each row, so the row with neither name nor
        // path proves that they don't enable OK by themselves.
        QTest::keyClicks(part<QLineEdit>(d, "ed_comm"), "-x");
        QTest::keyClicks(part<QLineEdit>(d, "ed_work"), "/tmp/");
        QCOMPARE(part<QPushButton>(d, "bbt_ok")->isEnabled(), ok);
        // Enter presses OK only while it is enabled.
        QTest::keyClick(part<QLineEdit>(d, "ed_work"), Qt::Key_Return);
        QCOMPARE(d.result() == QDialog::Accepted, ok);
        QCOMPARE(d.isVisible(), !ok);
        if (ok) {
            QVERIFY(same(slot, {name.toStdString(), path.toStdString(), "-x", "/tmp/", true}));
        }
    }

    // Esc normally rejects a QDialog. It is sent to a field, to Mégsem and to the dialog itself,
    // since each could handle the key in its own way. The conditions dialog differs and does close
    // on Esc.
    void esc_does_not_close() {
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keyClicks(part<QLineEdit>(d, "ed_name"), "Mail");
        for (QWidget* w :
             {static_cast<QWidget*>(part<QLineEdit>(d, "ed_name")),
              static_cast<QWidget*>(part<QPushButton>(d, "bbt_cancel")), static_cast<QWidget*>(&d)})
            QTest::keyClick(w, Qt::Key_Escape);
        // Lets a close that was merely queued take place before the dialog is checked for being
        // visible.
        QCoreApplication::processEvents();
        QVERIFY(d.isVisible());
        QCOMPARE(part<QLineEdit>(d, "ed_name")->text(), QString("Mail"));
        QVERIFY(d.result() != QDialog::Accepted);
        QVERIFY(slot.name.empty());
    }

    void f1_asks_for_help_and_keeps_the_dialog() {
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        QSignalSpy help(&d, &Tnew::help_requested);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Shift is held as well. Shift+F1 is Qt's usual "What's This?" key, and here it has to ask
        // for help like plain F1.
        QTest::keyClick(part<QLineEdit>(d, "ed_path"), Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(help.count(), 1);
        QVERIFY(d.isVisible());
    }

    // The real entry dialog opened by the list dialog's buttons.
    void add_then_cancel_changes_nothing_data() {
        QTest::addColumn<bool>("close_box");
        QTest::newRow("Mégsem") << false;
        QTest::newRow("close box") << true;
    }
    // The list dialog fills edit_prgs from run_prgs when it is made and works on that copy. After
    // the cancelled Add the copy must still equal a fresh table of two, although the name and path
    // had been typed in.
    void add_then_cancel_changes_nothing() {
        QFETCH(bool, close_box);
        bkt::ProgramTable run_prgs = filled_table(2), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        bool seen = false;
        when_modal("new", [&](QWidget* w) {
            seen = w->pos() == d.pos();
            QTest::keyClicks(part<QLineEdit>(entry(w), "ed_name"), "Mail");
            QTest::keyClicks(part<QLineEdit>(entry(w), "ed_path"), "/usr/bin/mail");
            if (close_box)
                w->close();
            else
                QTest::mouseClick(part<QPushButton>(entry(w), "bbt_cancel"), Qt::LeftButton);
        });
        part<QPushButton>(d, "bbt_add")->click();
        QVERIFY(seen); // it lay over the list dialog
        QCOMPARE(edit_prgs, filled_table(2));
        QCOMPARE(lines(d), (QStringList{"p0", "p1"}));
        // A modal dialog left open would block the tests that follow.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // With row 1 selected, the new entry goes to the end at index 3 and the selection stays on row
    // 1. The blanks in the name and the parameters are stored as typed.
    void add_then_ok_appends_and_keeps_the_selection() {
        bkt::ProgramTable run_prgs = filled_table(3), edit_prgs;
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(1);
        when_modal("new", [&](QWidget* w) {
            QTest::keyClicks(part<QLineEdit>(entry(w), "ed_name"), " Mail");
            QTest::keyClicks(part<QLineEdit>(entry(w), "ed_path"), "/usr/bin/mail");
            QTest::keyClicks(part<QLineEdit>(entry(w), "ed_comm"), " -f  box ");
            QTest::mouseClick(part<QPushButton>(entry(w), "bbt_ok"), Qt::LeftButton);
        });
        part<QPushButton>(d, "bbt_add")->click();
        QCOMPARE(edit_prgs.count(), 4);
        QCOMPARE(lines(d), (QStringList{"p0", "p1", "p2", " Mail"}));
        QCOMPARE(d.ItemIndex(), 1);
        QVERIFY(same(edit_prgs[3], {" Mail", "/usr/bin/mail", " -f  box ", "", true}));
        QCOMPARE(run_prgs.count(), 3); // committed only by the list dialog's OK
    }

    void modify_ticks_an_unticked_entry() {
        bkt::ProgramTable run_prgs = filled_table(2), edit_prgs;
        // Bytes that are not UTF-8 stay as they are while their field is untouched.
        run_prgs[1].comm = "-\xE9";
        // Nor is a long text cut to an edit field's default limit.
        run_prgs[1].work = std::string(40000, 'w');
        Tprograms d(run_prgs, edit_prgs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        part<QListWidget>(d, "ls_programs")->setCurrentRow(1);
        // Makes sure that the table's second entry starts unticked; otherwise the tick checked
        // further down would prove nothing.
        QVERIFY(!edit_prgs[1].run);
        const ARRAY_RUN_PRGS_TYPE before = edit_prgs[1];
        QString title;
        when_modal("new", [&](QWidget* w) {
            title = w->windowTitle();
            QVERIFY(part<QPushButton>(entry(w), "bbt_ok")->isEnabled());
            // Confirms without an edit, so the tick must be the one difference in the members
            // compared below.
            QTest::keyClick(part<QLineEdit>(entry(w), "ed_name"), Qt::Key_Return);
        });
        part<QPushButton>(d, "bbt_modify")->click();
        QCOMPARE(title, QStringLiteral("Futtatandó programok - Program módosítása"));
        QCOMPARE(lines(d), (QStringList{"p0", "p1"}));
        QCOMPARE(edit_prgs.count(), 2);
        QVERIFY(same(edit_prgs[1], {before.name, before.path, before.comm, before.work, true}));
        QCOMPARE(d.ItemIndex(), 1);

        // A changed name rewrites the selected line.
        when_modal("new", [&](QWidget* w) {
            part<QLineEdit>(entry(w), "ed_name")->setText("renamed");
            QTest::mouseClick(part<QPushButton>(entry(w), "bbt_ok"), Qt::LeftButton);
        });
        part<QPushButton>(d, "bbt_modify")->click();
        QCOMPARE(lines(d), (QStringList{"p0", "renamed"}));
        QCOMPARE(edit_prgs[1].name, std::string("renamed"));
    }

    // Builds a folder with a program, a plain text file and a link to the program. The dialog is
    // opened twice: first to cancel from an empty field, then to check its filters and columns and
    // pick the link.
    void file_dialog() {
        QVERIFY(scratch.isValid());
        const QString dir = scratch.path() + "/bin";
        QVERIFY(QDir().mkpath(dir));
        QFile prog(dir + "/prog");
        QVERIFY(prog.open(QIODevice::WriteOnly));
        prog.close();
        // The execute permission is what makes this empty file count as a program for the first
        // filter.
        prog.setPermissions(prog.permissions() | QFileDevice::ExeOwner);
        QFile text(dir + "/readme.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        // Sets the permissions outright, so the file has no execute bit.
        text.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The first argument is the existing file and the second the name of the new link.
        QVERIFY(QFile::link(dir + "/prog", dir + "/link"));

        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(!d.findChild<QFileDialog*>()); // made when first needed
        // An empty field starts at the root; cancelling changes nothing.
        QString start;
        when_modal("odlg", [&](QWidget* w) {
            start = static_cast<QFileDialog*>(w)->directory().absolutePath();
            static_cast<QFileDialog*>(w)->reject();
        });
        d.bbt_pathClick();
        QCOMPARE(start, QString("/"));
        QVERIFY(part<QLineEdit>(d, "ed_path")->text().isEmpty());

        // With a file's path in the field, the dialog should open in that file's folder, which is
        // checked by start further down.
        part<QLineEdit>(d, "ed_path")->setText(dir + "/link");
        bool executables_only = false, all_files = false, columns_fit = true;
        QString title;
        when_modal("odlg", [&](QWidget* w) {
            auto* f = static_cast<QFileDialog*>(w);
            title = f->windowTitle();
            start = f->directory().absolutePath();
            auto* proxy = f->proxyModel();
            auto* files = static_cast<QFileSystemModel*>(proxy->sourceModel());
            // The first filter shows programs and folders, the second every file.
            QTRY_VERIFY(proxy->mapFromSource(files->index(dir + "/prog")).isValid());
            // The model reads a folder in the background. Because the wait above has already seen
            // "prog" arrive, a missing readme.txt is the filter's doing and not a folder still
            // being read.
            executables_only = !proxy->mapFromSource(files->index(dir + "/readme.txt")).isValid();
            // Size, type and date whole, and room for a name.
            const QHeaderView* columns = f->findChild<QTreeView*>("treeView")->header();
            // Columns 1 to 3 must be at least as wide as their headers ask for. Column 0, the
            // name, is held to 40 average characters instead.
            for (int c = 1; c < 4; ++c)
                columns_fit = columns_fit && columns->sectionSize(c) >= columns->sectionSizeHint(c);
            columns_fit =
                columns_fit && columns->sectionSize(0) >= f->fontMetrics().averageCharWidth() * 40;
            f->selectNameFilter(f->nameFilters().at(1));
            // Qt sends filterSelected when the user picks a filter, not when selectNameFilter is
            // called, so the test sends it itself to reach whatever listens for it.
            emit f->filterSelected(f->nameFilters().at(1));
            all_files = proxy->mapFromSource(files->index(dir + "/readme.txt")).isValid();
            f->selectFile(dir + "/link");
            // QFileDialog makes accept protected while QDialog has it public, so the cast is
            // needed to call it. Being virtual, it still runs QFileDialog's own version.
            static_cast<QDialog*>(f)->accept(); // as its Open button does
        });
        d.bbt_pathClick();
        QCOMPARE(title, QStringLiteral("Bokarti - Futtatandó program kiválasztása"));
        QCOMPARE(start, dir);
        QVERIFY(executables_only);
        QVERIFY(all_files);
        QVERIFY(columns_fit);
        // The link as picked, not its target.
        QCOMPARE(part<QLineEdit>(d, "ed_path")->text(), dir + "/link");
        // The picture-only buttons have names for screen readers.
        QCOMPARE(part<QPushButton>(d, "bbt_path")->accessibleName(),
                 QStringLiteral("Futtatandó program kiválasztása"));
        QCOMPARE(part<QPushButton>(d, "bbt_work")->accessibleName(),
                 QStringLiteral("Program induló könyvtárának kiválasztása"));
    }

    // Long enough for real values and short enough that a full list of them
    // still saves (three bytes a character at most); a longer value already
    // in the list is shown whole and so kept.
    void field_lengths() {
        ARRAY_RUN_PRGS_TYPE empty;
        Tnew fresh(empty, true, over_the_list);
        const QLineEdit* fields[] = {
            part<QLineEdit>(fresh, "ed_name"), part<QLineEdit>(fresh, "ed_path"),
            part<QLineEdit>(fresh, "ed_comm"), part<QLineEdit>(fresh, "ed_work")};
        int characters = 0;
        for (const QLineEdit* field : fields) {
            // 255 is the shortest limit accepted for a field.
            QVERIFY(field->maxLength() >= 255);
            characters += field->maxLength();
        }
        // The worst case is a full list with each field at its limit. Were each limit just 255,
        // the sum would be 1020 characters, and an entry would take 3 * 1020 + 64 = 3124 bytes, to
        // be multiplied by MAX_PRGS. Raising a field's limit or MAX_PRGS can therefore break
        // saving.
        QVERIFY(std::size_t(MAX_PRGS) * (3 * characters + 64) <= bkt::ini_size_limit);
        ARRAY_RUN_PRGS_TYPE stored{"n", "/bin/n", std::string(5000, 'x'), "", true};
        Tnew d(stored, false, over_the_list);
        // QLineEdit cuts a text that is longer than its maxLength, so a limit applied without
        // regard to the stored value could shorten it at opening.
        QCOMPARE(part<QLineEdit>(d, "ed_comm")->text().size(), 5000);
    }

    void start_directory_data() {
        // Paths beginning with "w/" stand for folders inside the scratch folder. The last column
        // shows the slash added to a chosen folder: "w/a/b" becomes "w/a/b/", while the root stays
        // a single "/".
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("preselected"); // relative to the scratch folder, or absolute
        QTest::addColumn<QString>("chosen");      // empty: cancel
        QTest::addColumn<QString>("after");
        QTest::newRow("empty: the root") << ""
                                         << "/"
                                         << "/"
                                         << "/";
        QTest::newRow("folder with slash") << "w/a/"
                                           << "w/a"
                                           << "w/a/b"
                                           << "w/a/b/";
        // Blanks are ignored when looking for the folder to preselect, and picking the same folder
        // again replaces the text with its tidy form.
        QTest::newRow("blanks around") << "  w/a  "
                                       << "w/a"
                                       << "w/a"
                                       << "w/a/";
        // A folder that does not exist falls back to the root in the tree, but cancelling leaves
        // the user's text as it was.
        QTest::newRow("missing, cancelled") << "/no/such/dir/"
                                            << "/"
                                            << ""
                                            << "/no/such/dir/";
    }
    void start_directory() {
        QFETCH(QString, field);
        QFETCH(QString, preselected);
        QFETCH(QString, chosen);
        QFETCH(QString, after);
        QVERIFY(QDir().mkpath(scratch.path() + "/w/a/b"));
        // Puts the scratch folder in front of "w/" at the start of a word: "  w/a  " keeps its
        // blanks, while "/" and "/no/such/dir/" pass through unchanged. The text is taken by
        // value, so the fetched data stays as it is.
        auto full = [this](QString text) {
            return text.replace(QRegularExpression("\\bw/"), scratch.path() + "/w/");
        };
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        part<QLineEdit>(d, "ed_work")->setText(full(field));
        // The "?" and the true below are values the checks refuse, so they fail if the browser
        // never opened.
        QString title, status = "?", current;
        bool custom = true;
        when_modal("browse_folder", [&](QWidget* w) {
            title = w->findChild<QLabel*>("title")->text();
            status = w->findChild<QLabel*>("status")->text();
            custom = w->findChild<QAbstractButton*>("custom_button") != nullptr;
            // Read before the test moves the selection, so this is the folder the dialog itself
            // preselected.
            current = browse_current(w);
            if (chosen.isEmpty()) {
                w->findChild<QPushButton*>("cancel")->click();
                return;
            }
            auto* tree = w->findChild<QTreeView*>("tree");
            auto* proxy = static_cast<QSortFilterProxyModel*>(tree->model());
            // The folder is looked up in the file system model, but the tree works with the
            // proxy's indexes, so it is mapped the opposite way from browse_current.
            tree->setCurrentIndex(proxy->mapFromSource(
                static_cast<QFileSystemModel*>(proxy->sourceModel())->index(full(chosen))));
            QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
        });
        d.bbt_workClick();
        QCOMPARE(title, QStringLiteral("Program induló könyvtárának kiválasztása"));
        QCOMPARE(status, QString()); // the path is not shown
        QVERIFY(!custom);
        // Checks the preselection for the cancelled row too, where the field's text alone would
        // not show that the tree had gone to the root.
        QCOMPARE(current, full(preselected));
        QCOMPARE(part<QLineEdit>(d, "ed_work")->text(), full(after));
        QVERIFY(!part<QPushButton>(d, "bbt_ok")->isEnabled()); // the start directory does not count
    }
};

// Makes the application object and runs the test slots. The moc file is included after it because
// a Q_OBJECT class defined in a .cpp file needs its generated code in the same source.
QTEST_MAIN(TestNew)
#include "test_new.moc"
