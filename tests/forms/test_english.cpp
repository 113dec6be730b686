// SPDX-License-Identifier: GPL-3.0-or-later
// The program in English: every window and the tray menu walked twice, first
// in Hungarian (the source texts) and then with the English translation
// loaded as a start in an English locale loads it. No text may stay
// Hungarian, each window's keyboard accelerators stay unique, and each text
// fits its fixed-size control.
#include "app/application.h"
#include "app/event_journal.h"
#include "components/BrowseFolder.h"
#include "components/CoolTrayIcon.h"
#include "core/event_log.h"
#include "core/launch.h"
#include "fakes.h"
#include "form_parts.h"
#include "forms/application_setup.h"
#include "forms/conditions_dialog.h"
#include "forms/u_about.h"
#include "forms/u_log.h"
#include "forms/u_main.h"
#include "forms/u_new.h"
#include "forms/u_programs.h"
#include "modal.h"
#include "program_table.h"
#include "widgets/picture_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <memory>

namespace {

// One text a user sees: where it is, and the widget that shows it (none for
// a title, a tooltip, a name read aloud, a menu item or a list line).
struct Shown {
    // The text as the widget holds it, & marks included: accelerator_faults looks for them,
    // fit_fault strips them before it measures.
    QString text;
    QWidget* widget = nullptr;
};
using Texts = QMap<QString, Shown>;

// The key that pairs a text of the Hungarian walk with its English counterpart, such as
// "pm_tray/pm_log:item". It is built from object names, never from the text, so it stays the same
// in both languages. Objects in one window that share a name and a kind of text share a key, and
// the later one replaces the earlier.
QString where(const QWidget* window, const QObject* o, const char* what) {
    return window->objectName() + QLatin1Char('/') + o->objectName() + QLatin1Char(':') +
           QLatin1String(what);
}

// Every text of a window, its controls and its menus.
Texts texts_of(QWidget* window) {
    Texts t;
    auto add = [&](const QObject* o, const char* what, const QString& text, QWidget* w = nullptr) {
        // An empty text gets no entry, which also leaves out the menu's separators.
        if (!text.isEmpty()) t.insert(where(window, o, what), {text, w});
    };
    add(window, "title", window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren does not return the window itself. Without this its own tooltip would be
    // missed, and so would the tray menu's items, since there the menu is the window passed in.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        add(w, "tooltip", w->toolTip());
        add(w, "name", w->accessibleName());
        if (auto* l = qobject_cast<QLabel*>(w)) add(w, "text", l->text(), l);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, "text", b->text(), b);
        // Combo items are keyed by their index ("item0", "item1") and inserted directly, so an
        // empty item is kept too. They carry no widget and are therefore not measured.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                t.insert(where(window, c, "item") + QString::number(i), {c->itemText(i), nullptr});
        if (auto* m = qobject_cast<QMenu*>(w))
            for (const QAction* a : m->actions())
                add(a, "item", a->text());
    }
    return t;
}

// Texts that read the same in both languages.
bool same_in_both(const QString& text) {
    // Exempts a text only from the "unchanged" check in no_hungarian_text_is_left; an accented
    // letter in it is still reported there.
    return text == QLatin1String("Bokarti") || text.startsWith(QLatin1String("Bokarti v")) ||
           text.contains(QLatin1String("@")) || text.startsWith(QLatin1String("https://")) ||
           text.startsWith(QLatin1String("Version")) || text == QLatin1String("OK");
}

bool has_hungarian_letters(const QString& text) {
    // These letters betray a text even when it differs from the first walk. A Hungarian word
    // without accents passes here and is caught by the comparison with the first walk instead.
    static const QString letters = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");
    for (const QChar c : text)
        if (letters.contains(c)) return true;
    return false;
}

// How much room a control's text takes beside its picture, check box and frame.
QString fit_fault(const QString& where, const Shown& s) {
    // Returns an empty string when the text fits or cannot be judged, otherwise one line for the
    // report. It must run while the window is open, because it reads the widget's live size, font
    // and style.
    QWidget* w = s.widget;
    // isVisibleTo leaves out controls hidden within the window, whose size need not suit their
    // text.
    if (!w || !w->isVisibleTo(w->window())) return {};
    const QFontMetrics fm = w->fontMetrics();
    QString plain = s.text;
    // Removes an & that no other & follows: "&Help" becomes "Help", and "A && B" becomes "A & B",
    // because only the second of the pair goes.
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int needed = 0;
    int room = 0;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A rich text's tags would be measured as if they were shown.
        if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return {};
        room = l->contentsRect().width();
        if (l->wordWrap()) {
            // A wrapped text grows downwards, so its height decides: 45 px of text at a font
            // height of 15 is reported as 3 lines.
            const QRect r = fm.boundingRect(l->contentsRect(), Qt::TextWordWrap, plain);
            if (r.height() > l->contentsRect().height())
                return where + QStringLiteral(": \"%1\" needs %2 lines' height %3, has %4\n")
                                   .arg(plain)
                                   .arg(r.height() / fm.height())
                                   .arg(r.height())
                                   .arg(l->contentsRect().height());
            return {};
        }
        needed = fm.horizontalAdvance(plain);
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // A check box is an abstract button too, so it has to be tested first. Its size hint
        // already includes the box and the gap beside it.
        needed = c->sizeHint().width();
        room = c->width();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Inside the frame; a caption beside its picture also keeps a gap from it and the edges.
        const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        // Null for an ordinary button, which then counts as not stacked.
        auto* p = dynamic_cast<bkt::PictureButton*>(b);
        // With the picture not at the left, caption and picture do not share the width, so the
        // picture's width is not added.
        const bool stacked = p && p->layout() != bkt::PictureButton::Layout::PictureLeft;
        needed = fm.horizontalAdvance(plain) + 4;
        // A 60 px caption with a 16 px icon needs 60 + 4 + 16 + 4 = 84 px. With a frame of 2 px on
        // both sides, the button must be at least 88 px wide.
        if (!stacked && !b->icon().isNull()) needed += b->iconSize().width() + 4;
        room = b->width() - frame;
    } else {
        return {};
    }
    if (needed <= room) return {};
    return where +
           QStringLiteral(": \"%1\" needs %2 px, has %3\n").arg(plain).arg(needed).arg(room);
}

// The letter after a single & in each text of a window, once each.
QString accelerator_faults(const QString& window, const Texts& texts) {
    // Lower-case letter to the last text that used it, so that a fault can name both texts.
    QMap<QChar, QString> taken;
    QString faults;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        // Menu items have no widget here, so their letters do not compete with those of the
        // window's controls.
        if (!it.value().widget) continue;
        const QString& text = it.value().text;
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&')) continue;
            // A doubled && is a literal ampersand. Skipping both keeps the second one from being
            // read as a mark for the letter after it.
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            // Alt+C does not depend on case, so "&Copy" and "&close" must clash.
            const QChar key = text[i + 1].toLower();
            if (taken.contains(key))
                faults += window + QStringLiteral(": Alt+%1 for both \"%2\" and \"%3\"\n")
                                       .arg(key, taken[key], text);
            taken.insert(key, text);
        }
    }
    return faults;
}

} // namespace

// initTestCase walks the windows twice and fills the maps; Qt Test runs it first, and most of the
// other slots merely compare what was stored. The last slot opens a main window of its own and
// relies on the English texts still being loaded.
class TestEnglish : public QObject {
    Q_OBJECT

    // Each window's texts as the given language shows them.
    QMap<QString, Texts> FHungarian;
    // The widgets are destroyed during the walk, so later slots may read the text of an entry but
    // must not touch its widget.
    QMap<QString, Texts> FEnglish;
    // Faults by window name, filled by the measuring walk; an empty string means that none was
    // found.
    QMap<QString, QString> FFits;
    QMap<QString, QString> FAccelerators;
    // A member, not a local of initTestCase, because an installed translator serves only as long
    // as it lives and a later slot still needs English.
    QTranslator FQtTexts;
    QString FHintLine;

    // Opens each window, `look` at it, and closes it again.
    void walk(QMap<QString, Texts>& into, bool measure) {
        // A failed QVERIFY in here leaves this lambda, not walk. The window then has no entry in
        // the map, and the walk goes on to the next one.
        auto look = [&](const QString& name, QWidget* window) {
            window->show();
            // Sizes are meaningful only once the window is really shown, so the texts are gathered
            // and measured after this wait.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const Texts t = texts_of(window);
            into.insert(name, t);
            if (!measure) return;
            QString fits;
            for (auto it = t.begin(); it != t.end(); ++it)
                fits += fit_fault(it.key(), it.value());
            FFits.insert(name, fits);
            FAccelerators.insert(name, accelerator_faults(name, t));
        };

        MainFixture fx;
        {
            // The block ends the main window before the other windows are opened.
            Tmain main(fx.services());
            Texts t = texts_of(part<TPopupMenu>(main, "pm_tray"));
            // The tray icon's tooltip is not among the menu's texts, so it gets a key of its own,
            // which status_and_log_lines_read_english looks up.
            t.insert(QStringLiteral("trayicon:hint"),
                     {part<TCoolTrayIcon>(main, "trayicon")->Hint(), nullptr});
            into.insert(QStringLiteral("menu"), t);
        }

        // The tables, like the journal further down, are declared before the window that uses them
        // and so outlive it.
        bkt::ProgramTable run = filled_table(3), edit;
        auto programs = std::make_unique<Tprograms>(run, edit);
        look(QStringLiteral("programs"), programs.get());
        programs.reset();

        ARRAY_RUN_PRGS_TYPE entry{"Mail", "/usr/bin/mail", "-v", "/tmp/", true};
        auto added = std::make_unique<Tnew>(entry, true, QPoint(70, 50));
        look(QStringLiteral("new entry"), added.get());
        added.reset();
        auto changed = std::make_unique<Tnew>(entry, false, QPoint(70, 50));
        look(QStringLiteral("changed entry"), changed.get());
        changed.reset();

        // With exit on connect, the warning shows too.
        auto conditions = std::make_unique<Tconditions>(entry, true, QPoint(70, 50));
        look(QStringLiteral("conditions"), conditions.get());
        conditions.reset();

        auto about = std::make_unique<Tabout>(0);
        look(QStringLiteral("about"), about.get());
        about.reset();

        bkt::EventJournal journal;
        // One event of each kind that status_and_log_lines_read_english looks for; the names,
        // addresses and the 42 come back in its expected lines.
        journal.record(bkt::connection_up_event({"ppp0", "192.0.2.1", "192.0.2.2", "ppp"}));
        journal.record(bkt::started_event("Mail", "/usr/bin/mail", 42, bkt::LaunchReason::Connect));
        journal.record(bkt::skipped_event("Backup", bkt::SkipReason::Missing, "/bin/backup"));
        auto log = std::make_unique<Tlog>(journal, false);
        look(QStringLiteral("log"), log.get());
        // texts_of reads no list items, so the lines are collected here by row, line0 to line2.
        // They go under a name of their own, where the accelerator and fit checks do not reach
        // them.
        Texts lines;
        auto* events = part<QListWidget>(log, "ls_events");
        for (int i = 0; i < events->count(); ++i)
            lines.insert(QStringLiteral("log/ls_events:line") + QString::number(i),
                         {events->item(i)->text(), nullptr});
        into.insert(QStringLiteral("log lines"), lines);
        log.reset();

        TBrowseFolder browse;
        // Registered before Execute, which does not return until the dialog ends. Rejecting the
        // dialog is what lets the walk go on, and it makes Execute return false.
        when_modal(QStringLiteral("browse_folder"), [&](QWidget* dialog) {
            look(QStringLiteral("folder browser"), dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        QVERIFY(!browse.Execute());
    }

private slots:
    void initTestCase() {
        // This walk has to come before the translations are installed, or both maps would hold
        // English.
        walk(FHungarian, false);
        // As a start in an English locale does it.
        bkt::install_translations(FQtTexts);
        // A failure here makes Qt Test skip the other slots, which would otherwise compare
        // Hungarian with Hungarian.
        QCOMPARE(bkt::program_language(), bkt::Language::English);
        walk(FEnglish, true);
    }

    void every_window_was_walked() {
        // Shows up a window that was not exposed in one of the walks and so left no entry.
        QCOMPARE(FEnglish.keys(), FHungarian.keys());
        for (auto it = FEnglish.begin(); it != FEnglish.end(); ++it)
            QVERIFY2(it.value().size() >= 1, qPrintable(it.key()));
        // The menu has nine items with a caption; separators add nothing, and the tooltip comes on
        // top.
        QVERIFY(FEnglish.value(QStringLiteral("menu")).size() >= 9);
    }

    void no_hungarian_text_is_left() {
        QString faults;
        for (auto w = FEnglish.begin(); w != FEnglish.end(); ++w) {
            // A window missing from the first walk yields an empty map. The reference keeps the
            // returned copy alive through the loop.
            const Texts& hungarian = FHungarian.value(w.key());
            for (auto it = w.value().begin(); it != w.value().end(); ++it) {
                const QString& text = it.value().text;
                const bool unchanged =
                    hungarian.value(it.key()).text == text && !same_in_both(text);
                // Faults are collected, not asserted one by one, so that a single run names every
                // text still to be translated.
                if (unchanged || has_hungarian_letters(text))
                    faults += it.key() + QStringLiteral(": \"") + text + QStringLiteral("\"\n");
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    void accelerators_are_unique_in_each_window() {
        QString faults;
        for (const QString& f : FAccelerators)
            faults += f;
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        // Every accelerator the Hungarian window has, the English one has too.
        for (auto w = FEnglish.begin(); w != FEnglish.end(); ++w) {
            const Texts& hungarian = FHungarian.value(w.key());
            for (auto it = w.value().begin(); it != w.value().end(); ++it) {
                // The comparison works both ways: an & that only the English text has fails as
                // well. Menu items are included here, unlike in the check for unique letters.
                const bool had = hungarian.value(it.key()).text.contains(QLatin1Char('&'));
                QVERIFY2(had == it.value().text.contains(QLatin1Char('&')),
                         qPrintable(it.key() + QStringLiteral(": ") + it.value().text));
            }
        }
    }

    void texts_fit_their_controls() {
        QString faults;
        for (const QString& f : FFits)
            faults += f;
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    void status_and_log_lines_read_english() {
        const QString hint =
            FEnglish.value(QStringLiteral("menu")).value(QStringLiteral("trayicon:hint")).text;
        // The hint's first line is the program's name and version, so only its end is compared.
        QVERIFY2(hint.endsWith(QLatin1String("\nnot connected")), qPrintable(hint));
        const Texts lines = FEnglish.value(QStringLiteral("log lines"));
        QStringList texts;
        for (const Shown& s : lines)
            texts << s.text;
        // Joined so that one search covers all lines; contains is used because a time stands
        // before each event's text.
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral(
                     "Connected: ppp0 (ppp), local address 192.0.2.1, remote address 192.0.2.2")),
                 qPrintable(all));
        QVERIFY2(
            all.contains(QStringLiteral("Started: “Mail” – /usr/bin/mail (PID 42, on connect)")),
            qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Not started: “Backup” – no such file: /bin/backup")),
                 qPrintable(all));
    }

    void help_opens_the_english_document_or_else_the_original() {
        MainFixture fx;
        // An empty file is enough, since the test checks which path is shown and not what is in
        // it.
        QVERIFY(QDir(fx.dir.path()).mkpath(QStringLiteral("en")));
        QFile english(fx.dir.filePath(QStringLiteral("en/bkt.html")));
        QVERIFY(english.open(QIODevice::WriteOnly));
        english.close();
        Tmain main(fx.services());
        main.pm_helpClick();
        QCOMPARE(fx.help->shown.size(), std::size_t(1));
        QCOMPARE(fx.help->shown[0].first, fx.folder() + "en/bkt.html");
        // The same window must now fall back to the original, which proves that the file is looked
        // for at each request and not once at the start.
        QVERIFY(english.remove());
        main.pm_helpClick();
        QCOMPARE(fx.help->shown[1].first, fx.folder() + "bkt.html");
    }
};

int main(int argc, char* argv[]) {
    // The user's languages are read once, when the application first asks.
    qputenv("LANG", "en_US.UTF-8");
    // These three take precedence over LANG, so a value left from the user's session could
    // override the English set above.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    // Created after the environment is settled, which is why this main is written out instead of
    // using QTEST_MAIN.
    QApplication app(argc, argv);
    TestEnglish test;
    // The number of failed tests becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "test_english.moc"
