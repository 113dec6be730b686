// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard focus on a desktop without a window manager, read back from the X
// server and driven with real key presses: when a dialog closes, the window
// that opened it has the keys again.
#include "fakes.h"
#include "form_parts.h"
#include "forms/u_main.h"
#include "forms/u_new.h"
#include "forms/u_programs.h"
#include "modal.h"
#include "session.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// An X tool's output, as text.
QString run(const QStringList& arguments) {
    // Qt may hold a server grab until its next flush; a tool started before
    // that would wait on it.
    QGuiApplication::sync();
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The X server's focus window, as xdotool names it.
WId x_focus() {
    return run({"getwindowfocus", "-f"}).toULongLong();
}

bool has_keys(QWidget* window) {
    return QTest::qWaitFor([window] { return x_focus() == window->winId(); }, 5000);
}

} // namespace

class TestFocusSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { need_programs({"xdotool"}, "xdotool"); }

    // After OK in the entry dialog, Alt+O in the list works at once.
    void focus_back_without_a_window_manager() {
        MainFixture fx;
        Tmain w(fx.services());
        QStringList faults;
        when_modal("programs", [&](QWidget* list) {
            if (!has_keys(list)) faults << "the list never had the keys";
            when_modal("new", [&](QWidget* entry) {
                if (!has_keys(entry)) faults << "the entry dialog never had the keys";
                auto* e = static_cast<Tnew*>(entry);
                part<QLineEdit>(e, "ed_name")->setText(QStringLiteral("Mail"));
                part<QLineEdit>(e, "ed_path")->setText(QStringLiteral("/usr/bin/mail"));
                run({"key", "Return"});
                if (!QTest::qWaitFor([&] { return !entry->isVisible(); }, 5000))
                    faults << "Enter did not reach the entry dialog";
            });
            part<QPushButton>(static_cast<Tprograms*>(list), "bbt_add")->click();
            if (!has_keys(list)) faults << "the keys did not come back to the list";
            run({"key", "alt+o"});
            if (!QTest::qWaitFor([&] { return !list->isVisible(); }, 5000)) {
                faults << "Alt+O did not reach the list";
                list->close();
            }
        });
        w.pm_run_programsClick();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QCOMPARE(w.run_prgs.count(), 1);
        QCOMPARE(w.run_prgs[0].name, std::string("Mail"));
    }
};

QTEST_MAIN(TestFocusSession)
#include "test_focus_session.moc"
