// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs as a real window manager (openbox) frames them, read back from
// the X server: titles, the window icon, centring by the frame, the entry
// dialog kept over the list it was opened from, and the folder browser placed
// by its frame against the entry dialog.
#include "fakes.h"
#include "form_parts.h"
#include "forms/application_setup.h"
#include "forms/u_about.h"
#include "forms/u_main.h"
#include "forms/u_new.h"
#include "forms/u_programs.h"
#include "modal.h"
#include "session.h"

#include <QApplication>
#include <QMap>
#include <QTest>
#include <QTranslator>

namespace {

// An X tool's output, as text.
QString run(const QString& program, const QStringList& arguments) {
    // Qt grabs the server while it looks for a tray and queues the ungrab
    // until its next flush; a tool started before that waits on the grab,
    // and so does the window manager.
    QGuiApplication::sync();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString property(WId window, const char* name) {
    return run(QStringLiteral("xprop"),
               {"-id", QString::number(window), "-notype", QString::fromLatin1(name)});
}

// xwininfo's "name: number" lines, by name.
QMap<QString, int> window_info(const QStringList& which) {
    QMap<QString, int> value;
    for (const QString& line : run(QStringLiteral("xwininfo"), which).split('\n'))
        value[line.section(':', 0, 0).trimmed()] = line.section(':', 1).trimmed().toInt();
    return value;
}

// The window's frame on the screen, as the window manager drew it; empty
// while the window is not framed yet.
QRect frame_on_screen(WId window) {
    const QString extents = property(window, "_NET_FRAME_EXTENTS").section('=', 1);
    const QStringList sides = extents.split(',', Qt::SkipEmptyParts);
    if (sides.size() != 4) return {};
    // The client's place on the screen, from xwininfo: xdotool adds the
    // frame's offset to it once more.
    const QMap<QString, int> value = window_info({"-id", QString::number(window)});
    const int left = sides[0].trimmed().toInt(), right = sides[1].trimmed().toInt();
    const int top = sides[2].trimmed().toInt(), bottom = sides[3].trimmed().toInt();
    return {value["Absolute upper-left X"] - left, value["Absolute upper-left Y"] - top,
            value["Width"] + left + right, value["Height"] + top + bottom};
}

// In the X server's pixels, which a scale factor makes other than Qt's.
QPoint screen_centre() {
    const QMap<QString, int> value = window_info({"-root"});
    return QRect(0, 0, value["Width"], value["Height"]).center();
}

// Waits for the window to settle where the window manager keeps it.
QRect settled_frame(WId window) {
    QRect last, now;
    // A window that never settles is reported by the comparisons after.
    (void)QTest::qWaitFor(
        [&] {
            now = frame_on_screen(window);
            const bool same = !now.isEmpty() && now == last;
            last = now;
            return same;
        },
        5000);
    QTest::qWait(300);
    return frame_on_screen(window);
}

QString title(WId window) {
    // _NET_WM_NAME = "text"
    const QString line = property(window, "_NET_WM_NAME");
    return line.section('=', 1).trimmed().remove(0, 1).chopped(1);
}

bool has_icon(WId window) {
    return property(window, "_NET_WM_ICON").contains('=');
}

QString transient_for(WId window) {
    return property(window, "WM_TRANSIENT_FOR").section('#', 1).trimmed();
}

// What is wrong with a dialog as the window manager shows it.
QStringList faults_of(QWidget* dialog, const QString& caption) {
    QStringList faults;
    const WId id = dialog->winId();
    const QRect frame = settled_frame(id);
    const QPoint centre = screen_centre();
    if (frame.isEmpty()) {
        faults << caption + ": never framed";
    } else if ((frame.center() - centre).manhattanLength() > 2) {
        faults << QStringLiteral("%1: frame %2,%3 %4x%5 is not centred")
                      .arg(caption)
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height());
    }
    if (title(id) != caption) faults << caption + ": title is " + title(id);
    if (!has_icon(id)) faults << caption + ": no window icon";
    return faults;
}

} // namespace

class TestWindowSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        need_programs({"openbox", "xprop", "xwininfo"}, "openbox, x11-utils");
        FPrograms.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // A window manager is up once it names its check window on the root.
        QVERIFY(QTest::qWaitFor(
            [] {
                return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .contains(QLatin1String("window id"));
            },
            10000));
        // Openbox names its check window before it has finished starting, and
        // a window mapped in between can sit unframed until some later event
        // wakes it. So a probe is shown until it is framed, and each look
        // touches the root window to wake the window manager.
        QWidget probe;
        probe.resize(40, 40);
        probe.show();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run(QStringLiteral("xprop"),
                             {"-root", "-f", "_BKT_WAKE", "8s", "-set", "_BKT_WAKE", "1"});
                         return !frame_on_screen(probe.winId()).isEmpty();
                     },
                     10000),
                 "openbox never framed a window");
        bkt::set_up_application(FQtTexts);
    }

    void dialogs_under_a_window_manager() {
        MainFixture fx;
        Tmain w(fx.services());
        QStringList faults;
        when_modal("programs", [&](QWidget* list) {
            faults << faults_of(list, QStringLiteral("Futtatandó programok"));
            const QRect list_frame = frame_on_screen(list->winId());
            when_modal("new", [&](QWidget* entry) {
                const WId id = entry->winId();
                const QRect frame = settled_frame(id);
                // Qt keeps window places in whole logical pixels: scaled up, a
                // border one pixel wide is half of one, and may round either way.
                const int slack = entry->devicePixelRatio() > 1 ? 1 : 0;
                if (frame.size() != list_frame.size() ||
                    (frame.topLeft() - list_frame.topLeft()).manhattanLength() > slack)
                    faults << QStringLiteral("the entry dialog lies at %1,%2, the list at %3,%4")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(list_frame.x())
                                  .arg(list_frame.y());
                const QString caption = QStringLiteral("Futtatandó programok - Új program");
                if (title(id) != caption) faults << "entry dialog: title is " + title(id);
                if (!has_icon(id)) faults << "entry dialog: no window icon";
                if (transient_for(id) != QStringLiteral("0x%1").arg(list->winId(), 0, 16))
                    faults << "the entry dialog is not kept over the list";
                // The folder browser's frame: centred across the entry dialog's,
                // a quarter of its height down.
                when_modal("browse_folder", [&](QWidget* browse) {
                    const QRect d = settled_frame(browse->winId());
                    const QPoint want(frame.left() + frame.width() / 2 - d.width() / 2,
                                      frame.top() + frame.height() / 4);
                    if (d.isEmpty() || (d.topLeft() - want).manhattanLength() > 2 * slack)
                        faults << QStringLiteral(
                                      "the folder browser's frame lies at %1,%2, not %3,%4")
                                      .arg(d.x())
                                      .arg(d.y())
                                      .arg(want.x())
                                      .arg(want.y());
                    browse->close();
                });
                part<QPushButton>(static_cast<Tnew*>(entry), "bbt_work")->click();
                entry->close();
            });
            part<QPushButton>(static_cast<Tprograms*>(list), "bbt_add")->click();
            list->close();
        });
        w.pm_run_programsClick();

        when_modal("about", [&](QWidget* about) {
            faults << faults_of(about, QStringLiteral("Névjegy"));
            const qreal logo_ratio =
                part<QLabel>(static_cast<Tabout*>(about), "im_logo")->pixmap().devicePixelRatio();
            if (logo_ratio != about->devicePixelRatioF())
                faults << QStringLiteral("the logo is drawn for ratio %1 on a screen of %2")
                              .arg(logo_ratio)
                              .arg(about->devicePixelRatioF());
            about->close();
        });
        w.pm_aboutClick();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

private:
    Programs FPrograms;
    QTranslator FQtTexts;
};

QTEST_MAIN(TestWindowSession)
#include "test_window_session.moc"
