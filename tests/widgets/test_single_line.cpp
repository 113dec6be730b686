// SPDX-License-Identifier: GPL-3.0-or-later
// The entry dialog's fields hold one line: a line break or a Ctrl-Z pasted
// or picked into them would split the entry in the settings file.
#include "components/BrowseFolder.h"
#include "core/inifile.h"
#include "form_parts.h"
#include "forms/u_new.h"
#include "modal.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// The entry as the settings file gives it back after a save.
ARRAY_RUN_PRGS_TYPE read_back(const ARRAY_RUN_PRGS_TYPE& entry) {
    // Formats a table of one entry and parses the text into a second, empty table, all in memory,
    // so what comes back went through the same text a file would hold.
    bkt::ProgramTable saved;
    saved.append(entry);
    bkt::ProgramTable table;
    bkt::IniOptions options;
    bkt::ini_parse(bkt::ini_format(saved, {}), table, options);
    // If the entry split or vanished, the result is a made-up entry named after the count, such as
    // "<2 entries>", so a failed comparison of names prints what happened.
    return table.count() == 1
               ? table[0]
               : ARRAY_RUN_PRGS_TYPE{"<" + std::to_string(table.count()) + " entries>", "", "", "",
                                     false};
}

} // namespace

class TestSingleLine : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    // Seven texts for each of four fields make 28 rows. A line break cuts off the rest of the
    // paste, while a Ctrl-Z is dropped and the text after it stays: "x", Ctrl-Z, "y" gives "axyb".
    // Spaces, "=", ";" and brackets pass unchanged.
    void paste_ends_at_the_first_line_break_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected"); // pasted between "a" and "b"
        const char* rows[][3] = {
            {"LF", "x\nFajl=/bin/evil", "axb"},
            {"CR", "x\rFajl=/bin/evil", "axb"},
            {"CR LF", "x y\r\nParancsok=z\r\n", "ax yb"},
            {"line break first", "\nx", "ab"},
            {"Ctrl-Z", "x\x1ay", "axyb"},
            {"Ctrl-Z after the break", "x\n\x1ay", "axb"},
            {"one line", " x=y;[z] ", "a x=y;[z] b"},
        };
        for (const char* field : {"ed_name", "ed_path", "ed_comm", "ed_work"})
            for (const auto& r : rows)
                QTest::addRow("%s, %s", field, r[0])
                    << QString(field) << QString(r[1]) << QString(r[2]);
    }
    void paste_ends_at_the_first_line_break() {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        // The dialog writes its result into this object, so it is declared first and outlives the
        // dialog.
        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        auto* edit = d.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText("ab");
        // Between "a" and "b", so the test also sees that the text on both sides of the paste
        // survives.
        edit->setCursorPosition(1);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), expected);
        // The cursor must stand right after the pasted part, before "b": 2 for "axb", and still 1
        // for "ab", where nothing went in.
        QCOMPARE(edit->cursorPosition(), expected.size() - 1);
        // Through the context menu's Paste, which bypasses the keys.
        edit->setText("ab");
        // setText moved the cursor to the end, so it has to be put back.
        edit->setCursorPosition(1);
        edit->paste();
        QCOMPARE(edit->text(), expected);
    }

    // Every field at once, through OK, into the file and back.
    void pasted_entry_comes_back_from_the_file() {
        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        for (const char* field : {"ed_name", "ed_path", "ed_comm", "ed_work"}) {
            // Each field gets its own name as the first line, so values that landed in the wrong
            // field would show up below.
            QApplication::clipboard()->setText(QString(field) + "\r\n[Evil]\r\nFajl=/bin/evil");
            d.findChild<QLineEdit*>(field)->paste();
        }
        // The handler is called directly next, which a disabled button would not stop, so the
        // button's state is checked on its own.
        QVERIFY(part<QPushButton>(d, "bbt_ok")->isEnabled());
        d.bbt_okClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const ARRAY_RUN_PRGS_TYPE back = read_back(entry);
        QCOMPARE(back.name, std::string("ed_name"));
        QCOMPARE(back.path, std::string("ed_path"));
        QCOMPARE(back.comm, std::string("ed_comm"));
        QCOMPARE(back.work, std::string("ed_work"));
    }

    // A file whose name holds a line break, picked in the file dialog.
    void picked_file_name_ends_at_its_line_break() {
        QVERIFY(scratch.isValid());
        const QString dir = scratch.path() + "/bin";
        QVERIFY(QDir().mkpath(dir));
        // A line feed is a legal character in a Unix file name.
        const QString crafted = dir + "/prog\nFajl=evil";
        QFile prog(crafted);
        QVERIFY(prog.open(QIODevice::WriteOnly));
        prog.close();
        prog.setPermissions(prog.permissions() | QFileDevice::ExeOwner);

        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Set up before bbt_pathClick, because that call does not come back until the dialog is
        // closed.
        when_modal("odlg", [&](QWidget* w) {
            auto* f = static_cast<QFileDialog*>(w);
            f->setDirectory(dir);
            auto* proxy = f->proxyModel();
            auto* files = static_cast<QFileSystemModel*>(proxy->sourceModel());
            // QFileSystemModel reads folders in the background, so the new file may take a moment
            // to appear. The view works on the proxy's indexes, hence the mapping from the source
            // model.
            QTRY_VERIFY(proxy->mapFromSource(files->index(crafted)).isValid());
            // As a click on it in the list does.
            f->findChild<QListView*>("listView")
                ->setCurrentIndex(proxy->mapFromSource(files->index(crafted)));
            // accept() is protected in QFileDialog but public in QDialog; being virtual, it still
            // runs the file dialog's own version.
            static_cast<QDialog*>(f)->accept();
        });
        d.bbt_pathClick();
        // The expected folder is canonical, so a temporary path reached through a symbolic link
        // compares equal; the name is cut at the line feed to "prog".
        QCOMPARE(part<QLineEdit>(d, "ed_path")->text(),
                 QFileInfo(dir).canonicalFilePath() + "/prog");
    }

    // A folder whose name holds a line break, picked in the folder browser.
    void picked_folder_name_ends_at_its_line_break() {
        QVERIFY(scratch.isValid());
        // The slash in the text makes this two folders, "etc" inside one whose name holds the
        // carriage return. The break thus sits in the middle of the picked path, and everything
        // from it on must go, including the last folder.
        const QString crafted = scratch.path() + "/work\rKonyvtar=/etc";
        QVERIFY(QDir().mkpath(crafted));
        ARRAY_RUN_PRGS_TYPE entry;
        Tnew d(entry, true, {70, 50});
        part<QLineEdit>(d, "ed_work")->setText(scratch.path());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        when_modal("browse_folder", [&](QWidget* w) {
            auto* tree = w->findChild<QTreeView*>("tree");
            auto* proxy = static_cast<QSortFilterProxyModel*>(tree->model());
            auto* files = static_cast<QFileSystemModel*>(proxy->sourceModel());
            QTRY_VERIFY(proxy->mapFromSource(files->index(crafted)).isValid());
            tree->setCurrentIndex(proxy->mapFromSource(files->index(crafted)));
            // Pressing the button closes the browser and lets bbt_workClick return with the field
            // filled in.
            QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
        });
        d.bbt_workClick();
        QCOMPARE(part<QLineEdit>(d, "ed_work")->text(), scratch.path() + "/work");
    }
};

QTEST_MAIN(TestSingleLine)
#include "test_single_line.moc"
