// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "category_log.h"
#include "fakes.h"
#include "files.h"
#include "form_parts.h"
#include "forms/u_main.h"
#include "forms/u_splash.h"
#include "version.h"
#include "widgets/key_preview.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

// A clock two seconds further on at every reading: a splash wait ends at once.
struct LateClock : bkt::MonotonicClock {
    mutable long long t = 0;
    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(t += 2000); }
};

// A splash on this clock would wait for ever.
struct StoppedClock : bkt::MonotonicClock {
    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(0); }
};

class TestMain : public QObject {
    Q_OBJECT

private slots:
    void init() { bkt::reset_application_terminated(); }

    void menu_structure() {
        MainFixture fx;
        Tmain w(fx.services());
        const QList<QAction*> items = part<TPopupMenu>(w, "pm_tray")->actions();
        const QStringList names = {"pm_run_programs",
                                   "pm_run_all",
                                   "pm_log",
                                   "pm_line3",
                                   "pm_animeted_trayicon",
                                   "pm_autostart",
                                   "pm_exit_on_connect",
                                   "pm_line2",
                                   "pm_help",
                                   "pm_about",
                                   "pm_line1",
                                   "pm_close"};
        const QStringList captions = {"Futtatandó programok...",
                                      "Futtatás",
                                      "Napló...",
                                      "",
                                      "Animált ikon a tálcán",
                                      "Indítás bejelentkezéskor",
                                      "Csatlakozáskor kilépés",
                                      "",
                                      "Súgó",
                                      "Névjegy",
                                      "",
                                      "Kilépés"};
        QCOMPARE(items.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(items[i]->objectName(), names[i]);
            QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
            if (!captions[i].isEmpty()) QCOMPARE(items[i]->text(), captions[i]);
        }
        QCOMPARE(part<TPopupMenu>(w, "pm_tray")->defaultAction(), part<QAction>(w, "pm_about"));
        QVERIFY(part<QAction>(w, "pm_exit_on_connect")->isCheckable() &&
                part<QAction>(w, "pm_animeted_trayicon")->isCheckable());
        QCOMPARE(w.trayicon->Hint(), QStringLiteral("Bokarti v") + QLatin1String(bkt::version) +
                                         QStringLiteral("\nnincs kapcsolat"));
        QCOMPARE(w.trayicon->CycleInterval(), 125);
        QCOMPARE(w.trayicon->IconList().size(), 8);
        QVERIFY(!w.isVisible());
        // The menu stays off until the splash has gone.
        QVERIFY(!part<TPopupMenu>(w, "pm_tray")->AutoPopup());
    }

    void start_without_file_keeps_defaults_and_creates_nothing() {
        MainFixture fx;
        Tmain w(fx.services());
        QCOMPARE(w.run_prgs.count(), 0);
        // A table left from before is emptied first.
        for (int i = 0; i < 5; ++i)
            w.run_prgs.append({"old", "/bin/old", "", "", true});
        w.initialize();
        QCOMPARE(w.run_prgs.count(), 0);
        QVERIFY(part<QAction>(w, "pm_exit_on_connect")->isChecked());
        QVERIFY(part<QAction>(w, "pm_animeted_trayicon")->isChecked());
        QVERIFY(w.trayicon->CycleIcons());
        QCOMPARE(ini_path, fx.ini());
        QCOMPARE(exe_dir, fx.folder());
        QVERIFY(!QFile::exists(QString::fromStdString(fx.ini())));
    }

    void animation_off_shows_still_image_zero() {
        MainFixture fx;
        write(fx.ini(), "Animalt ikon a talcan=0\r\n[a]\r\nFajl=/bin/true\r\n");
        Tmain w(fx.services());
        QCOMPARE(w.run_prgs.count(), 1);
        QVERIFY(!part<QAction>(w, "pm_animeted_trayicon")->isChecked());
        QVERIFY(!w.trayicon->CycleIcons());
        QCOMPARE(w.trayicon->IconIndex(), 0);
        QTest::qWait(300);
        QCOMPARE(w.trayicon->IconIndex(), 0);
        // Switching it on restarts at image 0 and steps on.
        part<QAction>(w, "pm_animeted_trayicon")->trigger();
        QVERIFY(w.trayicon->CycleIcons());
        QTRY_VERIFY(w.trayicon->IconIndex() > 0);
        QVERIFY(
            read(fx.ini()).startsWith("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"));
        // And off again stops on image 0.
        part<QAction>(w, "pm_animeted_trayicon")->trigger();
        QCOMPARE(w.trayicon->IconIndex(), 0);
        QVERIFY(!w.trayicon->CycleIcons());
        QVERIFY(read(fx.ini()).contains("Animalt ikon a talcan=0\r\n"));
    }

    void each_toggle_rewrites_the_file() {
        MainFixture fx;
        write(fx.ini(), "[a]\nFajl=/bin/a\n"); // LF-only, as an editor may leave it
        Tmain w(fx.services());
        part<QAction>(w, "pm_exit_on_connect")->trigger();
        QCOMPARE(read(fx.ini()),
                 QByteArray("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n\r\n[a]\r\n"
                            "Fajl=/bin/a\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n"));
        part<QAction>(w, "pm_exit_on_connect")->trigger();
        QVERIFY(read(fx.ini()).startsWith("Csatlakozaskor kilepes=1\r\n"));
    }

    // Where a failed save is to be told (Windows), the user's own switch
    // that cannot be kept says so once; the next failing one says nothing
    // more, and after a save that worked a new failure is told again.
    void a_lost_option_is_told_once() {
        MainFixture fx;
        bkt::Services services = fx.services();
        services.settings_path = fx.folder() + "blocked/bkt.ini";
        services.tell_failed_saves = true;
        Tmain w(std::move(services));
        // After the start, which found no file there yet: a file where its folder should be.
        write(fx.folder() + "blocked", "a file where the folder should be");
        auto boxes = [] {
            int n = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("save_failed") && top->isVisible()) ++n;
            return n;
        };
        part<QAction>(w, "pm_exit_on_connect")->trigger();
        QCOMPARE(boxes(), 1);
        QMessageBox* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("save_failed"))
                box = qobject_cast<QMessageBox*>(top);
        QVERIFY(box);
        QVERIFY2(box->text().contains(QString::fromStdString(fx.folder() + "blocked/bkt.ini")),
                 qPrintable(box->text()));
        part<QAction>(w, "pm_animeted_trayicon")->trigger();
        QCOMPARE(boxes(), 1);
        box->close();
        QTRY_COMPARE(boxes(), 0);
        QFile::remove(QString::fromStdString(fx.folder() + "blocked"));
        part<QAction>(w, "pm_exit_on_connect")->trigger();
        QVERIFY(QFile::exists(QString::fromStdString(fx.folder() + "blocked/bkt.ini")));
        QVERIFY(QFile::remove(QString::fromStdString(fx.folder() + "blocked/bkt.ini")));
        QVERIFY(QDir().rmdir(QString::fromStdString(fx.folder() + "blocked")));
        write(fx.folder() + "blocked", "blocked again");
        part<QAction>(w, "pm_exit_on_connect")->trigger();
        QCOMPARE(boxes(), 1);

        // Where the session's log is the place for it, nothing shows.
        MainFixture quiet;
        bkt::Services silent = quiet.services();
        silent.settings_path = quiet.folder() + "blocked/bkt.ini";
        Tmain v(std::move(silent));
        write(quiet.folder() + "blocked", "x");
        const int before = boxes();
        part<QAction>(v, "pm_exit_on_connect")->trigger();
        QCOMPARE(boxes(), before);
    }

    // "Indítás bejelentkezéskor" shows and switches starting at login, which
    // never reaches bkt.ini; a refused switch leaves the mark as it stands,
    // and without the system's support the item is not offered.
    void start_at_login() {
        MainFixture fx;
        write(fx.ini(), "[a]\r\nFajl=/bin/a\r\n");
        const QByteArray before = read(fx.ini());
        bkt::Services services = fx.services();
        fx.autostart->on = true;
        Tmain w(std::move(services));
        auto* item = part<QAction>(w, "pm_autostart");
        QVERIFY(item->isVisible() && item->isEnabled() && item->isCheckable());
        QVERIFY(item->isChecked());
        item->trigger();
        QCOMPARE(fx.autostart->asked, std::vector<bool>{false});
        QVERIFY(!item->isChecked());
        // Switched elsewhere: the menu shows it when it opens.
        fx.autostart->on = true;
        emit part<TPopupMenu>(w, "pm_tray")->aboutToShow();
        QVERIFY(item->isChecked());
        fx.autostart->fails = true;
        item->trigger();
        QVERIFY(item->isChecked());
        // Cannot be told: shown, not switchable.
        fx.autostart->on.reset();
        emit part<TPopupMenu>(w, "pm_tray")->aboutToShow();
        QVERIFY(!item->isEnabled());
        QCOMPARE(read(fx.ini()), before);

        MainFixture bare;
        bkt::Services none = bare.services();
        none.autostart.reset();
        Tmain v(std::move(none));
        QVERIFY(!part<QAction>(v, "pm_autostart")->isVisible());
    }

    // An installed copy names the file it will save, not only the list it looked for.
    void missing_settings_name_the_file_to_be_saved() {
        MainFixture fx;
        bkt::Services services = fx.services();
        services.settings_path = fx.folder() + "config/bkt.ini";
        CategoryLog log("bkt.settings");
        Tmain w(std::move(services));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines()[0].contains(QString::fromStdString(fx.folder() + "config/bkt.ini")) &&
                     log.lines()[0].contains(QString::fromStdString(fx.ini())),
                 qPrintable(log.lines()[0]));
    }

    void exit_writes_nothing_and_ends_the_program() {
        MainFixture fx;
        write(fx.ini(), "Csatlakozaskor kilepes=0\n");
        Tmain w(fx.services());
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(true);
        part<QAction>(w, "pm_close")->trigger();
        QVERIFY(bkt::application_terminated());
        QCOMPARE(read(fx.ini()), QByteArray("Csatlakozaskor kilepes=0\n"));
        // The window stays for its owner, with its menu off.
        QVERIFY(w.closing());
        QVERIFY(!part<TPopupMenu>(w, "pm_tray")->AutoPopup());
    }

    void help_opens_the_document_at_its_topic() {
        MainFixture fx;
        Tmain w(fx.services());
        part<QAction>(w, "pm_help")->trigger();
        QCOMPARE(fx.help->shown.size(), std::size_t(1));
        QCOMPARE(fx.help->shown[0].first, fx.folder() + "bkt.html");
        QCOMPARE(fx.help->shown[0].second, 1000);
    }

    void f1_with_any_modifier_on_the_splash_opens_help() {
        MainFixture fx;
        Tmain w(fx.services());
        const bkt::MonotonicClock clock;
        Tsplash splash(clock);
        w.follow_splash(&splash);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        for (auto mods : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            QTest::keyClick(&splash, Qt::Key_F1, mods);
        QCOMPARE(fx.help->shown.size(), std::size_t(4));
    }

    void key_preview_sees_each_key_once_before_the_controls() {
        // Controls that pass a key on must not make the form see it twice.
        QWidget form;
        auto* edit = new QLineEdit(&form);
        auto* button = new QPushButton(QStringLiteral("x"), &form);
        QList<int> seen;
        new bkt::KeyPreview(&form, [&](QKeyEvent* e) {
            if (e->key() != Qt::Key_Shift) seen.append(e->key());
            return e->key() == Qt::Key_A; // swallow A
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (QWidget* focus : {static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
            focus->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            seen.clear();
            QTest::keyClick(focus, Qt::Key_F1, Qt::ShiftModifier);
            QCOMPARE(seen, QList<int>{Qt::Key_F1});
        }
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_B);
        QCOMPARE(edit->text(), QStringLiteral("b"));

        // A dialog the form opens is a window of its own, with its own keys.
        auto* dialog = new QDialog(&form);
        auto* field = new QLineEdit(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        seen.clear();
        QTest::keyClick(field, Qt::Key_A);
        QTest::keyClick(dialog, Qt::Key_F1);
        QCOMPARE(seen, QList<int>());
        QCOMPARE(field->text(), QStringLiteral("a"));
    }

    void double_click_runs_default_item_only_while_menu_is_on() {
        MainFixture fx;
        Tmain w(fx.services());
        QSignalSpy about(part<QAction>(w, "pm_about"), &QAction::triggered);
        QObject::disconnect(part<QAction>(w, "pm_about"), nullptr, &w,
                            nullptr); // no modal box in this test
        // The default item runs once the click's own handling has returned.
        const auto activate = [&](QSystemTrayIcon::ActivationReason reason) {
            w.trayicon->handle_activation(reason);
            QCoreApplication::processEvents();
        };
        activate(QSystemTrayIcon::DoubleClick);
        QCOMPARE(about.count(), 0);
        activate(QSystemTrayIcon::Context);
        QVERIFY(!part<TPopupMenu>(w, "pm_tray")->isVisible());
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(true);
        activate(QSystemTrayIcon::DoubleClick);
        QCOMPARE(about.count(), 1);
        // Two activations in quick succession, as StatusNotifierItem hosts send them.
        activate(QSystemTrayIcon::Trigger);
        QCOMPARE(about.count(), 1);
        activate(QSystemTrayIcon::Trigger);
        QCOMPARE(about.count(), 2);
        activate(QSystemTrayIcon::Context);
        QCOMPARE(about.count(), 2);
        QTRY_VERIFY(part<TPopupMenu>(w, "pm_tray")->isVisible());
        // Switching the menu off closes it.
        part<TPopupMenu>(w, "pm_tray")->setAutoPopup(false);
        QVERIFY(!part<TPopupMenu>(w, "pm_tray")->isVisible());
        // Offscreen the icon may still wait for a tray; then it has no menu either.
        const QSystemTrayIcon* icon = w.trayicon->system_tray_icon();
        QVERIFY(!icon || !icon->contextMenu());
    }

    void splash_wait_switches_the_menu_on() {
        MainFixture fx;
        Tmain w(fx.services());
        LateClock clock;
        Tsplash splash(clock);
        w.follow_splash(&splash);
        QVERIFY(!part<TPopupMenu>(w, "pm_tray")->AutoPopup());
        splash.close();
        QVERIFY(part<TPopupMenu>(w, "pm_tray")->AutoPopup());
    }

    // A newer instance holds every start until the guard has decided: told to
    // end, it starts nothing; left without an answer until its splash ends, it
    // runs as the only instance and starts what the link asked for.
    void a_newer_instance_starts_nothing_until_it_may_run_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("the older one answers") << true;
        QTest::newRow("no answer") << false;
    }
    void a_newer_instance_starts_nothing_until_it_may_run() {
        QFETCH(bool, answered);
        bkt::reset_application_terminated();
        MainFixture fx;
        bkt::Services services = fx.services();
        fx.channel->older_exists = true;
        Tmain w(std::move(services));
        QVERIFY(w.singleins->newer());
        QVERIFY(!w.running());
        part<QAction>(w, "pm_exit_on_connect")->setChecked(false);
        w.run_prgs.clear();
        w.run_prgs.append({"a", "/bin/a", "", "", true});
        fx.source->next = "192.0.2.1";
        w.inetdet->CheckConnection(nullptr);
        QVERIFY(fx.starter->started.empty());
        if (answered)
            fx.channel->receive({bkt::instance_answer, w.singleins->TimeStamp() - 1},
                                bkt::InstancePeer::Older);
        LateClock clock;
        Tsplash splash(clock);
        w.follow_splash(&splash);
        splash.close();
        QCOMPARE(w.running(), !answered);
        QCOMPARE(fx.starter->started.size(), answered ? std::size_t(0) : std::size_t(1));
        QCOMPARE(part<TPopupMenu>(w, "pm_tray")->AutoPopup(), !answered);
        bkt::reset_application_terminated();
    }

    // What a newer start asks for reaches the running instance's menu commands.
    void verbs_of_a_newer_start() {
        bkt::reset_application_terminated();
        MainFixture fx;
        Tmain w(fx.services());
        QVERIFY(w.running());
        w.run_prgs.clear();
        w.run_prgs.append({"a", "/bin/a", "", "", true});
        const auto ask = [&](bkt::InstanceVerb verb) {
            fx.channel->receive(bkt::instance_request(verb, w.singleins->TimeStamp() + 1),
                                bkt::InstancePeer::Newer);
            QCOMPARE(fx.channel->posted.back().wparam, bkt::instance_answer);
        };
        ask(bkt::InstanceVerb::RunNow);
        QTRY_COMPARE(fx.starter->started.size(), std::size_t(1));
        QVERIFY(part<QAction>(w, "pm_exit_on_connect")->isChecked()); // as "Futtatás" leaves it
        QVERIFY(!w.closing());
        ask(bkt::InstanceVerb::Quit);
        QTRY_VERIFY(w.closing());
        QVERIFY(bkt::application_terminated());
        bkt::reset_application_terminated();
    }

    // bkt --quit while the splash is up ends its wait; another instance's
    // verb, such as "Futtatás", leaves the splash its time.
    void quit_asked_during_the_splash_ends_its_wait() {
        bkt::reset_application_terminated();
        MainFixture fx;
        Tmain w(fx.services());
        StoppedClock clock;
        Tsplash splash(clock);
        w.follow_splash(&splash);
        bool rescued = false;
        // Only so that a failure cannot hang the test.
        QTimer::singleShot(20000, &splash, [&] {
            rescued = true;
            splash.end_now();
        });
        bool run_now_waited = false;
        QTimer::singleShot(0, &w, [&] {
            fx.channel->receive(
                bkt::instance_request(bkt::InstanceVerb::RunNow, w.singleins->TimeStamp() + 1),
                bkt::InstancePeer::Newer);
            QTimer::singleShot(300, &w, [&] {
                run_now_waited = !w.closing();
                fx.channel->receive(
                    bkt::instance_request(bkt::InstanceVerb::Quit, w.singleins->TimeStamp() + 2),
                    bkt::InstancePeer::Newer);
            });
        });
        splash.close();
        QVERIFY(!rescued);
        QVERIFY(run_now_waited);
        QVERIFY(w.closing());
        bkt::reset_application_terminated();
    }
};

QTEST_MAIN(TestMain)
#include "test_main.moc"
