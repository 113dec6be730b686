// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "components/URLLabel.h"
#include "fakes.h"
#include "form_parts.h"
#include "forms/about_info.h"
#include "forms/u_about.h"
#include "forms/u_main.h"
#include "layout.h"
#include "version.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Hidden boxes are left out: one that is closed but not yet deleted may still be among the
// top-level widgets.
QList<Tabout*> open_boxes() {
    QList<Tabout*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Tabout*>(w); box && box->isVisible()) boxes.append(box);
    return boxes;
}

// Runs `step` with the box once it is up, inside its modal loop.
void when_open(std::function<void(Tabout*)> step) {
    // A zero timer fires only when an event loop runs, so this must be called before the call that
    // opens the box and blocks. The step gets null if no box is up, or more than one, and has to
    // cope with that. It is copied into the timer because when_open returns first, but locals it
    // captures by reference must still be alive when it runs.
    QTimer::singleShot(0, [step] {
        const QList<Tabout*> boxes = open_boxes();
        step(boxes.size() == 1 ? boxes.first() : nullptr);
    });
}

// Walks a list made beforehand, so closing a box can't disturb the loop.
void close_all_boxes() {
    for (Tabout* box : open_boxes())
        box->close();
}

// Both sides of a comparison are brought to one format, as QImage treats images of different
// formats as unequal even if they look the same.
QImage image_of(const QLabel* l) {
    return l->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Some tests build a box directly and look at it without a modal loop. The others open it through
// the main window, where the opening call returns only after the box has closed; whatever has to
// happen meanwhile is queued with when_open first, and that step must see to it that the box
// closes, or the test hangs. logo_frame and the terminated flag outlive a single box or window, so
// the tests set or reset them before relying on them.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row.
    // main_window_closed_while_open leaves the terminated flag set, and it would otherwise carry
    // over into whatever runs next.
    void init() { bkt::reset_application_terminated(); }

    void geometry_and_texts() {
        Tabout box(0);
        const QString faults = dialog_faults(&box, {301, 197},
                                             {{"im_logo", {8, 8, 32, 32}},
                                              {"lb_programname", {48, 8, 249, 25}},
                                              {"lb_version", {48, 24, 249, 17}},
                                              {"be_line1", {48, 40, 249, 9}},
                                              {"lb_info", {48, 56, 249, 13}},
                                              {"lb_programmaker", {48, 72, 249, 13}},
                                              {"Bevel1", {48, 160, 249, 9}},
                                              {"lb_free", {48, 176, 249, 13}},
                                              {"bbt_ok", {232, 8, 67, 33}}});
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(box.windowTitle(), QStringLiteral("Névjegy"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint centre = box.screen()->geometry().center();
        // manhattanLength adds the horizontal and vertical distances, so one pixel off in both
        // directions still passes.
        QVERIFY((box.frameGeometry().center() - centre).manhattanLength() <= 2);
        QCOMPARE(part<QLabel>(box, "lb_programname")->text(), QStringLiteral("Bokarti"));
        QVERIFY(part<QLabel>(box, "lb_programname")->font().bold());
        QVERIFY(!part<QLabel>(box, "lb_programmaker")->font().bold());
        QCOMPARE(part<QLabel>(box, "lb_version")->text(),
                 QStringLiteral("Verzió: ") + QLatin1String(bkt::version));
        QCOMPARE(part<QLabel>(box, "lb_info")->text(), QStringLiteral("A programot készítette:"));
        QCOMPARE(part<QLabel>(box, "lb_programmaker")->text(),
                 QString::fromUtf8(bkt::about::author));
        QVERIFY(part<QLabel>(box, "lb_version")->alignment().testFlag(Qt::AlignBottom));
        // The note that the program may be copied freely, whole on its one line.
        const QLabel* free_note = part<QLabel>(box, "lb_free");
        QVERIFY(free_note->text().contains(QStringLiteral("GPL")));
        // 249 is the label's width in the geometry list above; wider text would be cut off.
        QVERIFY2(free_note->fontMetrics().horizontalAdvance(free_note->text()) <= 249,
                 qPrintable(free_note->text()));
        QCOMPARE(part<QFrame>(box, "be_line1")->frameShape(), QFrame::HLine);
        QCOMPARE(part<QLabel>(box, "im_logo")->pixmap().size(), QSize(32, 32));

        QCOMPARE(part<QPushButton>(box, "bbt_ok")->text(), QStringLiteral("&Ok"));
        QVERIFY(part<QPushButton>(box, "bbt_ok")->isDefault());
        QVERIFY(!part<QPushButton>(box, "bbt_ok")->icon().isNull());
        // Eight frames at 125 ms each make one full turn of the logo per second.
        QCOMPARE(box.tm_logo->interval(), 125);
        QVERIFY(box.tm_logo->isActive());
        QCOMPARE(box.il_about.size(), 8);
        for (const QPixmap& frame : box.il_about)
            QCOMPARE(frame.size(), QSize(32, 32));

        const QString email = QString::fromUtf8(bkt::about::email);
        // The mail label shows the bare address but opens it with "mailto:" in front; the web
        // labels show the very address they open.
        const struct {
            const char* name;
            int top;
            QString caption, url;
        } links[] = {{"ulb_email", 96, email, "mailto:" + email},
                     {"ulb_web1", 112, bkt::about::web1, bkt::about::web1},
                     {"ulb_web2", 128, bkt::about::web2, bkt::about::web2},
                     {"ulb_web3", 144, bkt::about::web3, bkt::about::web3}};
        for (const auto& c : links) {
            auto* l = box.findChild<TURLLabel*>(QLatin1String(c.name));
            QVERIFY2(l, c.name);
            QCOMPARE(l->pos(), QPoint(48, c.top));
            QCOMPARE(l->text(), c.caption);
            QCOMPARE(l->URL, c.url);
            // These labels are as wide as their text, so their size depends on the font and only
            // their position is fixed. right() is the last column inside the label, so staying
            // below 301 keeps it within the box.
            QCOMPARE(l->width(), l->sizeHint().width()); // as wide as its text
            QVERIFY(l->geometry().right() < 301);
            QCOMPARE(l->cursor().shape(), Qt::PointingHandCursor);
            // Under the mouse a link turns from black to blue and gets an underline, but it must
            // keep the same typeface.
            const TCustomFont own = l->font_attributes();
            QCOMPARE(own.Color, QColor(Qt::black));
            QCOMPARE(own.Style, bkt::FontStyles());
            QCOMPARE(own.Height, -11);
            QCOMPARE(l->MouseOverFont.Color, QColor(Qt::blue));
            QCOMPARE(l->MouseOverFont.Style, bkt::FontStyles(bkt::FontStyle::Underline));
            QCOMPARE(l->MouseOverFont.Size, 8);
            QCOMPARE(l->MouseOverFont.Name, own.Name);
        }
    }

    // A screen reader reads the logo by the program's name and the four
    // addresses as links; the lines are separators.
    void read_by_a_screen_reader() {
        // The logo is a picture without text of its own, so its accessible name has to be set
        // explicitly. Qt keeps ownership of the interfaces it returns, and the test must not
        // delete them.
        Tabout box(0);
        QCOMPARE(QAccessible::queryAccessibleInterface(part<QLabel>(box, "im_logo"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Bokarti"));
        for (const char* name : {"ulb_email", "ulb_web1", "ulb_web2", "ulb_web3"}) {
            auto* l = box.findChild<TURLLabel*>(QLatin1String(name));
            QAccessibleInterface* link = QAccessible::queryAccessibleInterface(l);
            QCOMPARE(link->role(), QAccessible::Link);
            QCOMPARE(link->text(QAccessible::Name), l->text());
        }
        for (QFrame* line : {part<QFrame>(box, "be_line1"), part<QFrame>(box, "Bevel1")})
            QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Separator);
    }

    void logo_frames_data() {
        // The frames column lists what logo_frame must be after each tick. A tick adds one and
        // goes from 7 back to 0, so a start at 3 gives 4, 5, 6, 7, 0.
        QTest::addColumn<bool>("with_main_window");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<int>("tray_frame");
        QTest::addColumn<QList<int>>("frames");

        QTest::newRow("animation off") << true << false << 0 << QList<int>{1, 2, 3};
        QTest::newRow("tray on frame 3") << true << true << 3 << QList<int>{4, 5, 6, 7, 0};
        QTest::newRow("tray on frame 7")
            << true << true << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 0};
        // A start beyond the last frame is taken as it is, and the next tick goes to 0; wrapping
        // by remainder would give 13 % 8 = 5 instead.
        QTest::newRow("tray above 7") << true << true << 12 << QList<int>{0, 1};
        QTest::newRow("no main window") << false << true << 0 << QList<int>{1, 2};
    }

    void logo_frames() {
        QFETCH(bool, with_main_window);
        QFETCH(bool, animated);
        QFETCH(int, tray_frame);
        QFETCH(QList<int>, frames);

        MainFixture fx;
        std::unique_ptr<Tmain> w;
        if (with_main_window) {
            // The settings file has to exist before the main window is built, as the tray icon's
            // state is checked straight afterwards. The file object ends with this block, which
            // closes it and writes out its buffer in time. When animation is expected no file is
            // written, so that case tests the default.
            if (!animated) {
                QFile ini(QString::fromStdString(fx.ini()));
                QVERIFY(ini.open(QIODevice::WriteOnly));
                ini.write("Animalt ikon a talcan=0\r\n");
            }
            w = std::make_unique<Tmain>(fx.services());
            QCOMPARE(w->trayicon->CycleIcons(), animated);
            if (animated) {
                w->trayicon->setCycleIcons(false); // hold the frame still
                w->trayicon->setIconIndex(tray_frame);
            }
        }
        // No row uses 5 as its tray frame, so a box that failed to set the starting frame would be
        // caught.
        logo_frame = 5; // left over from an earlier box
        if (w) {
            // Opened from the tray, the box starts from the tray icon's frame.
            int opened_at = -1;
            // The box is closed before QVERIFY, because a failing QVERIFY returns from the step at
            // once and would leave the modal loop running with nobody to end it.
            when_open([&](Tabout* box) {
                opened_at = logo_frame;
                close_all_boxes();
                QVERIFY(box);
            });
            // Blocks until the queued step has closed the box, so opened_at is filled in by the
            // next line.
            w->pm_aboutClick();
            QCOMPARE(opened_at, tray_frame);
            // Spoiled again so that the box built directly below has to set the frame itself and
            // can't profit from the one opened through the window.
            logo_frame = 5;
        }
        Tabout box(tray_frame);
        box.tm_logo->stop(); // the ticks come from the test
        QCOMPARE(logo_frame, tray_frame);
        // Before the first tick the box shows a picture that is none of the eight frames. The
        // first frame to appear is therefore the one after the starting frame, not the starting
        // frame itself.
        const QImage initial = image_of(part<QLabel>(box, "im_logo"));
        for (const QPixmap& frame : box.il_about)
            QVERIFY(initial != frame.toImage().convertToFormat(QImage::Format_ARGB32));

        for (int expected : frames) {
            box.tm_logoTimer();
            QCOMPARE(logo_frame, expected);
            QCOMPARE(image_of(part<QLabel>(box, "im_logo")),
                     box.il_about[expected].toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    // Only neighbours are compared: two equal frames in a row would make the animation seem to
    // stand still for a tick.
    void frames_differ() {
        Tabout box(0);
        for (int i = 1; i < box.il_about.size(); ++i)
            QVERIFY(box.il_about[i].toImage() != box.il_about[i - 1].toImage());
    }

    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        for (const char* how : {"Enter", "keypad Enter", "Esc", "OK button", "close box"})
            QTest::newRow(how) << QString::fromLatin1(how) << true;
        // F1, with or without shift, must ask for help and a letter must do nothing; in each of
        // these rows the box stays open.
        QTest::newRow("F1") << QStringLiteral("F1") << false;
        QTest::newRow("shift F1") << QStringLiteral("shift F1") << false;
        QTest::newRow("letter") << QStringLiteral("letter") << false;
    }

    void closing() {
        QFETCH(QString, how);
        QFETCH(bool, closes);

        MainFixture fx;
        Tmain w(fx.services());
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(true);
        // Becomes null when the box is deleted, which lets the test look at the box safely after
        // closing it and later see that it was released.
        QPointer<Tabout> seen;
        bool found = false;
        bool still_open = false;
        when_open([&](Tabout* box) {
            seen = box;
            found = box != nullptr;
            // Null may also mean that several boxes are open. Closing them lets the trigger below
            // return, and the test then fails on found instead of hanging.
            if (!box) return close_all_boxes();
            // Keys go to the child that has the focus, as real typing does, so the box must also
            // react to keys that arrive at its button.
            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
            if (how == "Enter")
                QTest::keyClick(target, Qt::Key_Return);
            else if (how == "keypad Enter")
                QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            else if (how == "Esc")
                QTest::keyClick(target, Qt::Key_Escape);
            else if (how == "OK button")
                QTest::mouseClick(part<QPushButton>(box, "bbt_ok"), Qt::LeftButton);
            else if (how == "close box")
                box->close();
            else if (how == "F1")
                QTest::keyClick(target, Qt::Key_F1);
            else if (how == "shift F1")
                QTest::keyClick(target, Qt::Key_F1, Qt::ShiftModifier);
            else if (how == "letter")
                QTest::keyClick(target, Qt::Key_A);
            // Lets events that the key or click has queued run before the box's state is read.
            QCoreApplication::processEvents();
            still_open = seen && seen->isVisible();
            // In the rows where the box must stay open, this ends its modal loop; otherwise the
            // trigger below would never return.
            if (still_open) box->close();
        });
        part<QAction>(w, "pm_about")->trigger();
        QVERIFY(found);
        QCOMPARE(still_open, !closes);
        // Matches both "F1" and "shift F1": each must record exactly one help request, and the
        // other rows none.
        const bool help = how.endsWith("F1");
        QCOMPARE(fx.help->shown.size(), std::size_t(help ? 1 : 0));
        QTRY_VERIFY(seen.isNull()); // released after closing
        QVERIFY(part<TPopupMenu>(w, "pm_tray")->AutoPopup());
    }

    void menu_is_off_while_open() {
        // The box switches off the tray menu's automatic popup while it is open and restores it on
        // closing. Meanwhile a right click must show no menu, and further clicks and double-clicks
        // must not open a second box.
        MainFixture fx;
        Tmain w(fx.services());
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(true);
        QSignalSpy about(part<QAction>(w, "pm_about"), &QAction::triggered);
        bool popup_while_open = true;
        bool menu_shown_while_open = true;
        int triggered_while_open = -1;
        when_open([&](Tabout* box) {
            popup_while_open = part<TPopupMenu>(w, "pm_tray")->AutoPopup();
            w.trayicon->handle_activation(QSystemTrayIcon::Context);
            menu_shown_while_open = part<TPopupMenu>(w, "pm_tray")->isVisible();
            // Should another box open after all, this closes it instead of hanging.
            QTimer guard;
            guard.setInterval(10);
            QObject::connect(&guard, &QTimer::timeout, close_all_boxes);
            guard.start();
            w.trayicon->handle_activation(QSystemTrayIcon::DoubleClick);
            w.trayicon->handle_activation(QSystemTrayIcon::Trigger);
            // The spy was connected after the action's own handler, and that handler is still
            // blocked in the modal loop, so the first trigger isn't recorded yet. A second trigger
            // that came through would make the count 1.
            w.trayicon->handle_activation(QSystemTrayIcon::Trigger);
            // The first opening is counted only once its modal loop has returned.
            triggered_while_open = about.count();
            guard.stop();
            if (box) box->close();
        });
        part<QAction>(w, "pm_about")->trigger();
        QVERIFY(!popup_while_open);
        QVERIFY(!menu_shown_while_open);
        QCOMPARE(triggered_while_open, 0);
        QVERIFY(part<TPopupMenu>(w, "pm_tray")->AutoPopup());

        // Afterwards a double-click opens the box again, as "Névjegy" does,
        // once the click's own handling has returned.
        bool opened = false;
        // The click only arranges for the box to open later, so the step can still be queued after
        // it. Control gets back to the event loop in QTRY_VERIFY, where the box then opens and the
        // step closes it. With the menu's trigger from before, the spy counts 2.
        w.trayicon->handle_activation(QSystemTrayIcon::DoubleClick);
        when_open([&](Tabout* box) {
            opened = box != nullptr;
            close_all_boxes();
        });
        QTRY_VERIFY(opened);
        QCOMPARE(about.count(), 2);
        QVERIFY(part<TPopupMenu>(w, "pm_tray")->AutoPopup());
    }

    // The launcher may end the program while the box is open: the box's
    // return must not switch the menu back on.
    void main_window_closed_while_open() {
        MainFixture fx;
        // The unique_ptr owns the window, and the QPointer only watches whether closing deletes
        // it.
        auto owner = std::make_unique<Tmain>(fx.services());
        QPointer<Tmain> w = owner.get();
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(true);
        when_open([&](Tabout*) {
            w->close();
            // Made on the heap because it has to outlive this step. It checks every 10 ms until
            // the window is gone or closing, then closes the box and deletes itself. The locals it
            // refers to stay alive, as the trigger below is still blocked until the box closes.
            auto* wait = new QTimer;
            wait->setInterval(10);
            QObject::connect(wait, &QTimer::timeout, [&, wait] {
                if (!w || w->closing()) {
                    close_all_boxes();
                    wait->deleteLater();
                }
            });
            wait->start();
        });
        part<QAction>(w, "pm_about")->trigger();
        QVERIFY(bkt::application_terminated());
        QTRY_VERIFY(open_boxes().isEmpty());
        // Closing must hide the window without deleting it, since the unique_ptr would otherwise
        // delete it a second time.
        QVERIFY(w); // left to its owner
        // In an ordinary close the popup comes back on, as the closing test checks; here it has to
        // stay off because the program is ending.
        QVERIFY(!part<TPopupMenu>(w, "pm_tray")->AutoPopup());
    }
};

// Unlike a test without an application object, this one needs the QApplication that QTEST_MAIN
// creates, since widgets can't exist without it.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
