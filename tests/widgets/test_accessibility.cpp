// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told, read through Qt's accessibility interfaces as
// the AT-SPI bridge reads them.
#include "widgets/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <vector>

namespace {

// A list whose ticks live beside it, as the program list keeps them.
struct TickList {
    QListWidget list;
    // Indexed by row. A test that takes a row out of the list or adds one must do the same here,
    // because at() throws on a line past the end.
    std::vector<bool> ticks;
    // The rows handed to the flip callback, in call order, so a second or stray flip shows even
    // where the tick ends up right.
    QList<int> flipped;

    explicit TickList(std::vector<bool> initial) : ticks(std::move(initial)) {
        for (std::size_t i = 0; i < ticks.size(); ++i)
            list.addItem(QStringLiteral("line %1").arg(i));
        // Both callbacks hold this, so they read and change the ticks of this very object at the
        // moment a line is asked, with no copy to go stale.
        bkt::expose_ticks(&list, {[this](int line) { return bool(ticks.at(line)); },
                                  [this](int line) {
                                      ticks.at(line) = !ticks.at(line);
                                      flipped.append(line);
                                  }});
    }
    // Qt keeps the interface in its cache and owns it, so callers must not delete it.
    QAccessibleInterface* iface() { return QAccessible::queryAccessibleInterface(&list); }
};

// Maps each child interface back to its object, in the order a screen reader walks them, so that a
// test can compare both membership and order.
QList<QObject*> exposed_children(QWidget* w) {
    QList<QObject*> out;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    for (int i = 0; i < iface->childCount(); ++i)
        out.append(iface->child(i)->object());
    return out;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Qt caches one interface per object, so the install comes before any test queries one.
    void initTestCase() { bkt::install_accessibility(); }

    void lines_read_their_ticks_and_flip_them() {
        TickList t({true, false, true});
        // The current row is the unticked one: ticks run on, off, on while selection runs off, on,
        // off, so a line that mixed up the two states would fail.
        t.list.setCurrentRow(1);
        QAccessibleInterface* list = t.iface();
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* line = list->child(i);
            QVERIFY(line && line->isValid());
            QCOMPARE(line->role(), QAccessible::CheckBox);
            QCOMPARE(line->text(QAccessible::Name), QStringLiteral("line %1").arg(i));
            QVERIFY(line->state().checkable);
            // The casts give QCOMPARE one type on both sides: the state is a bit field and
            // vector<bool> hands out a proxy.
            QCOMPARE(bool(line->state().checked), bool(t.ticks[i]));
            QCOMPARE(bool(line->state().selected), i == 1);
            QCOMPARE(line->parent(), list);
            QCOMPARE(list->indexOfChild(line), i);
            // Asking again must give the same interface, not a new one for each call.
            QCOMPARE(list->child(i), line);
        }
        QAccessibleActionInterface* action = list->child(2)->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        // Goes through the flip callback, which turns ticks[2] from true to false and notes row 2;
        // the state read afterwards comes from the changed tick.
        action->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(t.flipped, QList<int>{2});
        QVERIFY(!list->child(2)->state().checked);
        // Selecting is not flipping.
        QCOMPARE(t.list.currentRow(), 1);
        // Press is not among the action names, so it must do nothing: a flip here would make the
        // record 2, 2.
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(t.flipped, QList<int>{2});
    }

    void lines_follow_rows_that_come_and_go() {
        TickList t({true, false, true});
        QAccessibleInterface* list = t.iface();
        // The id is kept instead of the pointer, since the interface may be gone once the row is
        // removed; an id can still be looked up.
        const QAccessible::Id last = QAccessible::uniqueId(list->child(2));
        // takeItem hands the item over to the caller, hence the delete.
        delete t.list.takeItem(0);
        // Leaves the ticks at false, true, so the old row 2, now row 1, must still read as ticked.
        t.ticks.erase(t.ticks.begin());
        QCOMPARE(list->childCount(), 2);
        QVERIFY(!list->child(2));
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("line 2"));
        QVERIFY(list->child(1)->state().checked);
        // A line asked for before is dropped, not left pointing past the end.
        QVERIFY(!QAccessible::accessibleInterface(last));
        t.list.addItem(QStringLiteral("new"));
        t.ticks.push_back(false);
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->child(2)->text(QAccessible::Name), QStringLiteral("new"));
        list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(t.flipped, QList<int>{2});
    }

    // A list that a screen reader read before its ticks were known.
    void ticks_exposed_after_the_list_was_read() {
        QListWidget list;
        list.addItems({QStringLiteral("a"), QStringLiteral("b")});
        // Puts an interface for the bare list into Qt's cache, which expose_ticks must then
        // replace. The pointer is not used after that call, since it may no longer be valid.
        QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(plain);
        bool ticked[2] = {false, true};
        bkt::expose_ticks(&list, {[&](int line) { return ticked[line]; }, [](int) {}});
        QAccessibleInterface* lines = QAccessible::queryAccessibleInterface(&list);
        QCOMPARE(lines->child(0)->role(), QAccessible::CheckBox);
        QVERIFY(lines->child(1)->state().checked);
    }

    void separators_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("separator");
        QTest::newRow("horizontal line") << int(QFrame::HLine) << true;
        QTest::newRow("vertical line") << int(QFrame::VLine) << true;
        // Box and Panel are the counterexamples: being a QFrame is not enough to be a separator.
        QTest::newRow("box") << int(QFrame::Box) << false;
        QTest::newRow("panel") << int(QFrame::Panel) << false;
    }
    void separators() {
        QFETCH(int, shape);
        QFETCH(bool, separator);
        QWidget form;
        auto* frame = new QFrame(&form);
        frame->setFrameShape(QFrame::Shape(shape));
        // Comparing two booleans lets one line serve both kinds of row; for a box any role but
        // Separator will do.
        QCOMPARE(QAccessible::queryAccessibleInterface(frame)->role() == QAccessible::Separator,
                 separator);
    }

    // Pictures a form keeps hidden are no part of it; everything else is.
    void hidden_pictures_are_left_out() {
        QDialog form;
        auto* button = new QPushButton(QStringLiteral("Ok"), &form);
        QPixmap picture(13, 13);
        picture.fill(Qt::white);
        auto* hidden_picture = new QLabel(&form);
        hidden_picture->setPixmap(picture);
        // Hidden explicitly, so that showing the form leaves it hidden.
        hidden_picture->hide();
        auto* shown_picture = new QLabel(&form);
        shown_picture->setPixmap(picture);
        // Hidden like the picture but holding text, which shows that being hidden alone does not
        // leave a label out.
        auto* hidden_text = new QLabel(QStringLiteral("text"), &form);
        hidden_text->hide();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(QAccessible::queryAccessibleInterface(&form)->role(), QAccessible::Dialog);
        // Creation order with the hidden picture skipped: the shown picture was made third but
        // becomes child 1, and indexOfChild must agree with that numbering.
        QCOMPARE(exposed_children(&form), (QList<QObject*>{button, shown_picture, hidden_text}));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&form);
        QCOMPARE(iface->indexOfChild(QAccessible::queryAccessibleInterface(shown_picture)), 1);
        QCOMPARE(iface->indexOfChild(QAccessible::queryAccessibleInterface(hidden_picture)), -1);
    }
};

// Supplies a main() that creates the QApplication before the test object, as widgets need one.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
