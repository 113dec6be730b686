// SPDX-License-Identifier: GPL-3.0-or-later
// The switch for starting at login over real files: it writes or removes the
// user's own entry and nothing else, and reads back what it set.
#include "platform/linux/autostart_linux.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each data row describes a system entry and a user entry; the test lays them out in a temporary
// folder, builds a LinuxAutostart on those paths and flips it on and off. After every flip it
// compares the reported state and the files on disk with what the row started from. The read
// helper gives an empty array for a file that cannot be opened, so a missing file needs no
// separate case in the comparisons.
bool write(const QString& path, const QByteArray& text) {
    // Opening for writing does not create folders, so the parents have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text ends with a newline so that "Hidden=true\n" can be appended as a line of its own.
const QByteArray system_entry = "[Desktop Entry]\nType=Application\nName=Bokarti\nExec=bkt\n";

} // namespace

class TestAutostartLinux : public QObject {
    Q_OBJECT

private slots:
    void switch_both_ways_data() {
        QTest::addColumn<QString>("system"); // "none", "on", "hidden"
        QTest::addColumn<QString>("user");   // "none", "on", "hidden", "link"
        QTest::newRow("nothing yet") << "none"
                                     << "none";
        QTest::newRow("the package's entry") << "on"
                                             << "none";
        QTest::newRow("the package's entry, switched off before") << "on"
                                                                  << "hidden";
        QTest::newRow("a hidden system entry") << "hidden"
                                               << "none";
        QTest::newRow("an entry of the user's own") << "none"
                                                    << "on";
        QTest::newRow("the user's entry a link") << "on"
                                                 << "link";
    }
    void switch_both_ways() {
        QFETCH(QString, system);
        QFETCH(QString, user);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString user_file = dir.filePath("home config/autostart/bkt.desktop");
        const QString system_file = dir.filePath("etc/xdg/autostart/bkt.desktop");
        const QString elsewhere = dir.filePath("elsewhere.desktop");
        if (system != "none")
            QVERIFY(write(system_file, system_entry + (system == "hidden" ? "Hidden=true\n" : "")));
        if (user == "link") {
            QVERIFY(write(elsewhere, system_entry));
            QVERIFY(QDir().mkpath(QFileInfo(user_file).absolutePath()));
            QVERIFY(QFile::link(elsewhere, user_file));
        } else if (user != "none") {
            QVERIFY(write(user_file, system_entry + (user == "hidden" ? "Hidden=true\n" : "")));
        }
        // Empty in the rows without a system entry, so the later comparison also catches text
        // written there.
        const QByteArray system_before = read(system_file);
        // A copy that is not installed, in a folder with a blank.
        bkt::LinuxAutostart autostart(user_file, {dir.filePath("none/bkt.desktop"), system_file},
                                      dir.filePath("my apps/bkt").toStdString());
        // Two rounds, so that switching on is also tried over whatever switching off left behind.
        for (const bool on : {true, false, true, false}) {
            std::string failure;
            QVERIFY2(autostart.set(on, failure), failure.c_str());
            QCOMPARE(autostart.enabled(), std::optional<bool>(on));
            QCOMPARE(read(system_file), system_before);
            // The Exec line is checked after switching off too, if a file remains. It is quoted
            // because the folder name "my apps" holds a blank.
            if (QFile::exists(user_file)) {
                QVERIFY(!QFileInfo(user_file).isSymLink());
                QVERIFY(read(user_file).contains(
                    "\nExec=\"" + QFile::encodeName(dir.filePath("my apps/bkt")) + "\"\n"));
            }
        }
        // Writing through the link instead of replacing it would have changed this target.
        if (user == "link") QCOMPARE(read(elsewhere), system_entry);
    }

    // An Exec value has to fit on one line, and the newline in "a\nb" would split it. The switch
    // must refuse with a reason and leave no file.
    void a_path_no_entry_can_hold() {
        QTemporaryDir dir;
        bkt::LinuxAutostart autostart(dir.filePath("autostart/bkt.desktop"), {},
                                      dir.filePath("a\nb/bkt").toStdString());
        std::string failure;
        QVERIFY(!autostart.set(true, failure));
        QVERIFY(!failure.empty());
        QVERIFY(!QFile::exists(dir.filePath("autostart/bkt.desktop")));
        // An empty optional would fail here: the state must be a definite "off", not unknown.
        QCOMPARE(autostart.enabled(), std::optional<bool>(false));
    }
};

QTEST_APPLESS_MAIN(TestAutostartLinux)
#include "test_autostart_linux.moc"
