// SPDX-License-Identifier: GPL-3.0-or-later
// The entry dialog's two pickers on Windows: the program chosen with the file
// dialog and the folder chosen with the folder browser are stored with the
// system's separators, and the browser shows the computer's drives with the
// field's folder preselected.
#include "core/prgtable.h"
#include "form_parts.h"
#include "forms/u_new.h"
#include "modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>
#include <windows.h>

namespace {

// The model gives paths with forward slashes, a drive as "C:/", so callers compare in that form
// and not in the fields' backslashed one.
QString path_at(const QModelIndex& item) {
    return item.data(QFileSystemModel::FilePathRole).toString();
}

} // namespace

// Each test hands `when_modal` its handler before the click that opens the dialog, because the
// click's call returns only once the dialog is closed. The handlers fill locals by reference, and
// the checks on the field follow the click.
class TestEntryWindows : public QObject {
    Q_OBJECT
    QDir scratch;

private slots:
    // Runs once for the whole class, so the tests share this folder and each works in a subfolder
    // of its own.
    void initTestCase() {
        scratch.setPath(QDir::tempPath() +
                        QStringLiteral("/bkt-entry-%1").arg(GetCurrentProcessId()));
        QVERIFY(scratch.mkpath(QStringLiteral(".")));
    }
    void cleanupTestCase() { scratch.removeRecursively(); }

    // The file dialog answers "Z:/tmp/progs/rec1.exe"; the field and so the
    // list get "Z:\tmp\progs\rec1.exe", whose folder the launcher finds.
    void a_chosen_program_is_stored_with_backslashes() {
        // QDir joins with forward slashes, the form the dialog also answers in, so the field can
        // only match below if the path was converted.
        const QString program = scratch.filePath(QStringLiteral("progs/rec1.exe"));
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("progs"))));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        d.show();
        when_modal(QStringLiteral("odlg"), [&](QWidget* w) {
            auto* chooser = static_cast<QFileDialog*>(w);
            chooser->selectNameFilter(chooser->nameFilters().at(1));
            // selectNameFilter does not emit this signal when called from code, so it is sent by
            // hand as a user's choice would send it.
            emit chooser->filterSelected(chooser->nameFilters().at(1));
            chooser->selectFile(program);
            // `accept` is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(chooser)->accept(); // as its Open button does
        });
        d.bbt_pathClick();
        QCOMPARE(part<QLineEdit>(d, "ed_path")->text(), QDir::toNativeSeparators(program));
        QVERIFY(!part<QLineEdit>(d, "ed_path")->text().contains(u'/'));
    }

    // The filters read as Windows users know them, and the first shows only
    // programs, shortcuts and batch files while the second shows every file.
    void the_file_dialog_filters_by_the_windows_patterns() {
        const QString folder = scratch.filePath(QStringLiteral("szuro"));
        QVERIFY(QDir().mkpath(folder));
        // The first five match the program filter. "h.exe.txt" has .exe only in its middle and
        // must stay out, and "g" has no dot at all, yet *.* must show it as Windows does.
        const QStringList names = {QStringLiteral("a.exe"), QStringLiteral("b.com"),
                                   QStringLiteral("c.bat"), QStringLiteral("d.lnk"),
                                   QStringLiteral("e.pif"), QStringLiteral("f.txt"),
                                   QStringLiteral("g"),     QStringLiteral("h.exe.txt")};
        for (const QString& name : names) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        d.show();
        // The dialog opens in the folder of the field's path, so its list holds exactly the files
        // made above.
        part<QLineEdit>(d, "ed_path")
            ->setText(QDir::toNativeSeparators(folder) + QStringLiteral("\\a.exe"));
        QStringList filters;
        QStringList programs_shown;
        QStringList all_shown;
        // Waits for the first row, then a little longer for the rest, and sorts the names so that
        // the view's order does not matter.
        auto shown_names = [](QFileDialog* chooser) {
            auto* list = chooser->findChild<QListView*>(QStringLiteral("listView"));
            QStringList seen;
            (void)QTest::qWaitFor(
                [list] { return list->model()->rowCount(list->rootIndex()) > 0; });
            QTest::qWait(500); // the folder's files arrive in batches
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                seen << list->model()->index(row, 0, list->rootIndex()).data().toString();
            seen.sort();
            return seen;
        };
        // The lists are only collected here and compared after the dialog has closed: a failed
        // check inside the handler would return from it before `reject`.
        when_modal(QStringLiteral("odlg"), [&](QWidget* w) {
            auto* chooser = static_cast<QFileDialog*>(w);
            filters = chooser->nameFilters();
            programs_shown = shown_names(chooser);
            auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // Setting the index from code does not emit the signals of a user's choice, so both
            // are sent by hand to make the dialog apply the second filter.
            types->setCurrentIndex(1);
            emit types->activated(1);
            emit types->textActivated(types->itemText(1));
            all_shown = shown_names(chooser);
            chooser->reject();
        });
        d.bbt_pathClick();
        QCOMPARE(filters, (QStringList{QStringLiteral("Futtatható fájlok (*.exe, *.com, *.bat, "
                                                      "*.lnk, *.pif)"),
                                       QStringLiteral("Összes fájl (*.*)")}));
        QCOMPARE(programs_shown, (QStringList{QStringLiteral("a.exe"), QStringLiteral("b.com"),
                                              QStringLiteral("c.bat"), QStringLiteral("d.lnk"),
                                              QStringLiteral("e.pif")}));
        QStringList every = names;
        every.sort();
        QCOMPARE(all_shown, every);
    }

    // The browser's first level is the computer's drives; the field's folder
    // is preselected, OK takes it, and the field gets it with backslashes.
    void the_folder_browser_browses_the_drives() {
        const QString folder = scratch.filePath(QStringLiteral("munka/mappa"));
        QVERIFY(QDir().mkpath(folder));
        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        d.show();
        // The field holds its folder with a trailing backslash, and the same form is expected back
        // at the end.
        part<QLineEdit>(d, "ed_work")->setText(QDir::toNativeSeparators(folder) + u'\\');
        QStringList top;
        QString preselected;
        bool ok_enabled = false;
        when_modal(QStringLiteral("browse_folder"), [&](QWidget* w) {
            auto* tree = w->findChild<QTreeView*>(QStringLiteral("tree"));
            const QAbstractItemModel* model = tree->model();
            // The file system model fills its rows in the background, so the first level may still
            // be empty when the dialog appears.
            QTRY_VERIFY(model->rowCount(tree->rootIndex()) > 0);
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
                top << path_at(model->index(row, 0, tree->rootIndex()));
            preselected = path_at(tree->currentIndex());
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("ok"));
            // Read before the click, which closes the dialog; a disabled button would ignore the
            // click.
            ok_enabled = ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        d.bbt_workClick();
        QVERIFY2(top.contains(QStringLiteral("C:/")), qPrintable(top.join(u' ')));
        // The first three characters are the drive's root: "Z:/tmp/x" gives "Z:/". Case is ignored
        // because the temporary path may spell the letter differently from the model.
        const QString drive = QDir(folder).absolutePath().left(3);
        QVERIFY2(top.contains(drive, Qt::CaseInsensitive), qPrintable(top.join(u' ')));
        // Comparing as QDir asks whether both are the same folder, not whether their texts are
        // equal.
        QCOMPARE(QDir(preselected), QDir(folder));
        QVERIFY(ok_enabled);
        // Both sides are lowered because the path may come back in another letter case; separators
        // and the closing backslash must still match.
        QCOMPARE(part<QLineEdit>(d, "ed_work")->text().toLower(),
                 (QDir::toNativeSeparators(QDir(folder).absolutePath()) + u'\\').toLower());
    }
};

// Widgets need a QApplication, which has to exist before the first dialog is built. The result of
// qExec is the exit code, nonzero when a test fails.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestEntryWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_entry_windows.moc"
