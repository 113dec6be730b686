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
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

bool same(const ARRAY_RUN_PRGS_TYPE& a, const ARRAY_RUN_PRGS_TYPE& b) {
    return a.name == b.name && a.path == b.path && a.comm == b.comm && a.work == b.work &&
           a.run == b.run;
}

QStringList lines(const Tprograms& d) {
    QStringList out;
    for (int i = 0; i < part<QListWidget>(d, "ls_programs")->count(); ++i)
        out << part<QListWidget>(d, "ls_programs")->item(i)->text();
    return out;
}

Tnew* entry(QWidget* w) {
    return static_cast<Tnew*>(w);
}

// Where the list dialog would put the entry dialog.
const QPoint over_the_list{70, 50};

QString browse_current(QWidget* dialog) {
    auto* tree = dialog->findChild<QTreeView*>("tree");
    auto* proxy = static_cast<QSortFilterProxyModel*>(tree->model());
    return static_cast<QFileSystemModel*>(proxy->sourceModel())
        ->filePath(proxy->mapToSource(tree->currentIndex()));
}

} // namespace

class TestNew : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    void init() { bkt::reset_application_terminated(); }

    void layout() {
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        QCOMPARE(d.objectName(), QString("new"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Futtatandó programok - Új program"));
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
             {"bbt_cancel", {216, 184, 97, 25}, "&Mégsem", part<QPushButton>(d, "bbt_cancel")}});
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(part<QPushButton>(d, "bbt_path")->iconSize(), QSize(16, 16));
        QCOMPARE(part<QPushButton>(d, "bbt_ok")->iconSize(), QSize(18, 18));
        QVERIFY(part<QPushButton>(d, "bbt_ok")->isDefault() &&
                !part<QPushButton>(d, "bbt_ok")->isEnabled());
        QVERIFY(!part<QPushButton>(d, "bbt_cancel")->isDefault());

        // The folder browser as the dialog sets it up.
        QVERIFY(d.bdlg->Flags == (TBrowseInfoFlagSet{bfFileSysDirsOnly, bfStatusText}));
        QVERIFY(!d.bdlg->ShowPathInStatusArea && !d.bdlg->SyncCustomButton);
        QVERIFY(!d.bdlg->CustomButtonVisible && d.bdlg->RootFolder == foDesktopExpanded);

        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.pos(), QPoint(70, 50));
        QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>(d, "ed_name"));
        const QList<QWidget*> order = {
            part<QLineEdit>(d, "ed_name"),    part<QLineEdit>(d, "ed_path"),
            part<QPushButton>(d, "bbt_path"), part<QLineEdit>(d, "ed_comm"),
            part<QLineEdit>(d, "ed_work"),    part<QPushButton>(d, "bbt_work"),
            part<QPushButton>(d, "bbt_ok"),   part<QPushButton>(d, "bbt_cancel")};
        QList<QWidget*> seen;
        QWidget* w = part<QLineEdit>(d, "ed_name");
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) seen << w;
            w = w->nextInFocusChain();
        } while (w != part<QLineEdit>(d, "ed_name"));
        QCOMPARE(seen, order.mid(0, 6) + order.mid(7)); // OK is off until there is a name
    }

    // A screen reader names each field by the label in front of it.
    void fields_are_named_by_their_labels() {
        bkt::install_accessibility();
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        for (const auto& [label, field] :
             {std::pair{part<QLabel>(d, "lb_name"), part<QLineEdit>(d, "ed_name")},
              {part<QLabel>(d, "lb_path"), part<QLineEdit>(d, "ed_path")},
              {part<QLabel>(d, "lb_comm"), part<QLineEdit>(d, "ed_comm")},
              {part<QLabel>(d, "lb_work"), part<QLineEdit>(d, "ed_work")}}) {
            QCOMPARE(label->buddy(), field);
            QAccessibleInterface* f = QAccessible::queryAccessibleInterface(field);
            QCOMPARE(f->text(QAccessible::Name), label->text());
            const auto by = f->relations(QAccessible::Label);
            QCOMPARE(by.size(), 1);
            QCOMPARE(by.first().first->object(), label);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(part<QFrame>(d, "bev_line"))->role(),
                 QAccessible::Separator);
    }

    void opening_data() {
        QTest::addColumn<bool>("is_new");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("add") << true << "x"
                             << "/bin/x" << false;
        QTest::newRow("modify") << false << "x"
                                << "/bin/x" << true;
        QTest::newRow("modify, blank name") << false << " \t"
                                            << "/bin/x" << false;
        QTest::newRow("modify, blank path") << false << "x"
                                            << "" << false;
    }
    void opening() {
        QFETCH(bool, is_new);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, ok);
        ARRAY_RUN_PRGS_TYPE slot{name.toStdString(), path.toStdString(), "-v", "/tmp/", false};
        Tnew d(slot, is_new, over_the_list);
        QCOMPARE(d.windowTitle(),
                 is_new ? QStringLiteral("Futtatandó programok - Új program")
                        : QStringLiteral("Futtatandó programok - Program módosítása"));
        const QStringList texts = {
            part<QLineEdit>(d, "ed_name")->text(), part<QLineEdit>(d, "ed_path")->text(),
            part<QLineEdit>(d, "ed_comm")->text(), part<QLineEdit>(d, "ed_work")->text()};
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
        QTest::keyClicks(part<QLineEdit>(d, "ed_name"), name);
        QTest::keyClicks(part<QLineEdit>(d, "ed_path"), path);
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
        QVERIFY(!QApplication::activeModalWidget());
    }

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
        QVERIFY(!edit_prgs[1].run);
        const ARRAY_RUN_PRGS_TYPE before = edit_prgs[1];
        QString title;
        when_modal("new", [&](QWidget* w) {
            title = w->windowTitle();
            QVERIFY(part<QPushButton>(entry(w), "bbt_ok")->isEnabled());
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

    void file_dialog() {
        QVERIFY(scratch.isValid());
        const QString dir = scratch.path() + "/bin";
        QVERIFY(QDir().mkpath(dir));
        QFile prog(dir + "/prog");
        QVERIFY(prog.open(QIODevice::WriteOnly));
        prog.close();
        prog.setPermissions(prog.permissions() | QFileDevice::ExeOwner);
        QFile text(dir + "/readme.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        text.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::link(dir + "/prog", dir + "/link"));

        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // An empty field starts at the root; cancelling changes nothing.
        QString start;
        when_modal("odlg", [&](QWidget* w) {
            start = static_cast<QFileDialog*>(w)->directory().absolutePath();
            static_cast<QFileDialog*>(w)->reject();
        });
        d.bbt_pathClick();
        QCOMPARE(start, QString("/"));
        QVERIFY(part<QLineEdit>(d, "ed_path")->text().isEmpty());

        part<QLineEdit>(d, "ed_path")->setText(dir + "/link");
        bool executables_only = false, all_files = false;
        QString title;
        when_modal("odlg", [&](QWidget* w) {
            auto* f = static_cast<QFileDialog*>(w);
            title = f->windowTitle();
            start = f->directory().absolutePath();
            auto* proxy = f->proxyModel();
            auto* files = static_cast<QFileSystemModel*>(proxy->sourceModel());
            // The first filter shows programs and folders, the second every file.
            QTRY_VERIFY(proxy->mapFromSource(files->index(dir + "/prog")).isValid());
            executables_only = !proxy->mapFromSource(files->index(dir + "/readme.txt")).isValid();
            f->selectNameFilter(f->nameFilters().at(1));
            emit f->filterSelected(f->nameFilters().at(1));
            all_files = proxy->mapFromSource(files->index(dir + "/readme.txt")).isValid();
            f->selectFile(dir + "/link");
            static_cast<QDialog*>(f)->accept(); // as its Open button does
        });
        d.bbt_pathClick();
        QCOMPARE(title, QStringLiteral("Bokarti - Futtatandó program kiválasztása"));
        QCOMPARE(start, dir);
        QVERIFY(executables_only);
        QVERIFY(all_files);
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
            QVERIFY(field->maxLength() >= 255);
            characters += field->maxLength();
        }
        QVERIFY(std::size_t(MAX_PRGS) * (3 * characters + 64) <= bkt::ini_size_limit);
        ARRAY_RUN_PRGS_TYPE stored{"n", "/bin/n", std::string(5000, 'x'), "", true};
        Tnew d(stored, false, over_the_list);
        QCOMPARE(part<QLineEdit>(d, "ed_comm")->text().size(), 5000);
    }

    void start_directory_data() {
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
        QTest::newRow("blanks around") << "  w/a  "
                                       << "w/a"
                                       << "w/a"
                                       << "w/a/";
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
        auto full = [this](QString text) {
            return text.replace(QRegularExpression("\\bw/"), scratch.path() + "/w/");
        };
        ARRAY_RUN_PRGS_TYPE slot;
        Tnew d(slot, true, over_the_list);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        part<QLineEdit>(d, "ed_work")->setText(full(field));
        QString title, status = "?", current;
        bool custom = true;
        when_modal("browse_folder", [&](QWidget* w) {
            title = w->findChild<QLabel*>("title")->text();
            status = w->findChild<QLabel*>("status")->text();
            custom = w->findChild<QAbstractButton*>("custom_button") != nullptr;
            current = browse_current(w);
            if (chosen.isEmpty()) {
                w->findChild<QPushButton*>("cancel")->click();
                return;
            }
            auto* tree = w->findChild<QTreeView*>("tree");
            auto* proxy = static_cast<QSortFilterProxyModel*>(tree->model());
            tree->setCurrentIndex(proxy->mapFromSource(
                static_cast<QFileSystemModel*>(proxy->sourceModel())->index(full(chosen))));
            QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
        });
        d.bbt_workClick();
        QCOMPARE(title, QStringLiteral("Program induló könyvtárának kiválasztása"));
        QCOMPARE(status, QString()); // the path is not shown
        QVERIFY(!custom);
        QCOMPARE(current, full(preselected));
        QCOMPARE(part<QLineEdit>(d, "ed_work")->text(), full(after));
        QVERIFY(!part<QPushButton>(d, "bbt_ok")->isEnabled()); // the start directory does not count
    }
};

QTEST_MAIN(TestNew)
#include "test_new.moc"
