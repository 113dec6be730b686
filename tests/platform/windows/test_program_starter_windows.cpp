// SPDX-License-Identifier: GPL-3.0-or-later
// The starter through the shell's "open" verb, against a recording program:
// what arrives as its arguments and its working directory, for lists written
// in UTF-8 and for lists written in Windows-1250.
#include "core_test.h"
#include "platform/windows/program_starter_windows.h"
#include "platform/windows/text_windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The fields of the one record that appears in `dir`, or none within 20 s.
QStringList wait_for_record(const QString& dir) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QStringList found = QDir(dir).entryList({QStringLiteral("*.rec")}, QDir::Files);
        if (!found.isEmpty()) {
            QFile file(dir + u'/' + found.first());
            if (!file.open(QIODevice::ReadOnly)) return {};
            QStringList fields = QString::fromUtf8(file.readAll()).split(QChar(0));
            fields.removeLast();
            file.close();
            file.remove();
            return fields;
        }
        QThread::msleep(50);
    }
    return {};
}

// A text as a Windows program of the ANSI code page 1250 stores it.
std::string cp1250(const QString& text) {
    static const QString upper = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");
    static const char bytes[] = "\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xFB"
                                "\xC1\xC9\xCD\xD3\xD6\xD5\xDA\xDC\xDB";
    std::string out;
    for (const QChar c : text) {
        const qsizetype at = upper.indexOf(c);
        out.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode())
                      : at >= 0          ? bytes[at]
                                         : '?');
    }
    return out;
}

} // namespace

class TestProgramStarterWindows : public QObject {
    Q_OBJECT
    QTemporaryDir scratch;
    QString records;
    QString recorder;

private slots:
    void initTestCase() {
        QVERIFY(scratch.isValid());
        records = scratch.filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(records));
        qputenv("BKT_RECORD_DIR", QDir::toNativeSeparators(records).toUtf8());
        recorder = QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(BKT_RECORDER);
        QVERIFY(QFile::exists(recorder));
    }

    void wide_text_data() {
        QTest::addColumn<std::string>("stored");
        QTest::addColumn<QString>("wide");
        QTest::newRow("ASCII") << std::string("-f x") << QStringLiteral("-f x");
        QTest::newRow("UTF-8") << std::string("árvíztűrő tükörfúrógép")
                               << QStringLiteral("árvíztűrő tükörfúrógép");
        QTest::newRow("Windows-1250")
            << std::string("\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p")
            << QStringLiteral("árvíztűrő tükörfúrógép");
        // One stray byte makes the whole value a Windows-1250 one.
        QTest::newRow("mixed") << std::string("\xC5\x91 \xF5") << QStringLiteral("Ĺ‘ ő");
        QTest::newRow("empty") << std::string() << QString();
    }
    void wide_text() {
        QFETCH(std::string, stored);
        QFETCH(QString, wide);
        QCOMPARE(QString::fromStdWString(bkt::wide_text(stored)), wide);
    }

    // What the recorder gets as its arguments, split by the C runtime's rules,
    // and where it starts; a Windows-1250 list spells the program's path, its
    // parameters and its folder in that code page.
    void arguments_and_directory_data() {
        QTest::addColumn<QString>("comm");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("windows1250");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no parameters")
            << QString() << QStringLiteral("plain") << false << QStringList();
        QTest::newRow("quoted blanks")
            << QStringLiteral("\"a b\" c") << QStringLiteral("plain") << false
            << QStringList{QStringLiteral("a b"), QStringLiteral("c")};
        const QString comm = QStringLiteral("-név \"árvíztűrő tükörfúrógép\"");
        const QStringList arguments{QStringLiteral("-név"),
                                    QStringLiteral("árvíztűrő tükörfúrógép")};
        QTest::newRow("UTF-8 list") << comm << QStringLiteral("Levelezés ő") << false << arguments;
        QTest::newRow("Windows-1250 list")
            << comm << QStringLiteral("Levelezés ő") << true << arguments;
    }
    void arguments_and_directory() {
        QFETCH(QString, comm);
        QFETCH(QString, folder);
        QFETCH(bool, windows1250);
        QFETCH(QStringList, arguments);
        const QString work = scratch.filePath(folder);
        QVERIFY(QDir().mkpath(work));
        const QString program = work + QStringLiteral("/régi program.exe");
        QVERIFY(QFile::exists(program) || QFile::copy(recorder, program));
        const auto stored = [windows1250](const QString& text) {
            return windows1250 ? cp1250(text) : text.toStdString();
        };
        bkt::WindowsProgramStarter starter;
        starter.open(stored(QDir::toNativeSeparators(program)), stored(comm),
                     stored(QDir::toNativeSeparators(work)));
        const QStringList record = wait_for_record(records);
        QVERIFY2(record.size() >= 3, "the recorder did not run");
        QCOMPARE(QDir(record[0]).canonicalPath(), QDir(work).canonicalPath());
        QCOMPARE(record.mid(3), arguments);
    }

    // The folder left empty: the program starts where this process is.
    void no_folder_starts_in_the_current_one() {
        bkt::WindowsProgramStarter starter;
        starter.open(QDir::toNativeSeparators(recorder).toStdString(), "", "");
        const QStringList record = wait_for_record(records);
        QVERIFY2(record.size() >= 3, "the recorder did not run");
        QCOMPARE(QDir(record[0]).canonicalPath(), QDir::current().canonicalPath());
    }
};

QTEST_GUILESS_MAIN(TestProgramStarterWindows)
#include "test_program_starter_windows.moc"
