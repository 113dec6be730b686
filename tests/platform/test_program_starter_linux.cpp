// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux starter for real: a recorder program notes its arguments and its
// working directory, and nothing that a shell would act on may take effect.
#include "netlab.h"
#include "platform/linux/program_starter_linux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool install(const QString& from, const QString& to, bool executable = true) {
    if (!QFile::copy(from, to)) return false;
    return QFile::setPermissions(to, executable
                                         ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         : QFile::ReadOwner | QFile::WriteOwner);
}

std::string bytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

} // namespace

class TestProgramStarterLinux : public QObject {
    Q_OBJECT

    QTemporaryDir FBase;
    QString FRecords, FHostile, FProgram, FCwd, FDocument, FBin;

    std::vector<netlab::Record> records() { return netlab::read_records(FRecords); }

    // Every file a shell would have made from the hostile texts.
    QStringList shell_leftovers() {
        QStringList found;
        for (const QString& dir : {FBase.path(), FHostile, FCwd, FBin})
            for (const char* name : {"x", "y", "out", "z"})
                if (QFile::exists(dir + "/" + QLatin1String(name)))
                    found << dir + "/" + QLatin1String(name);
        return found;
    }

private slots:
    void initTestCase() {
        QVERIFY(FBase.isValid());
        FRecords = FBase.filePath("records");
        FHostile = FBase.filePath("dir with space;$(touch x)'\"`touch y`|>*\nnext");
        FCwd = FBase.filePath("own");
        FBin = FBase.filePath("bin");
        for (const QString& d : {FRecords, FHostile, FCwd, FBin})
            QVERIFY(QDir().mkpath(d));
        FProgram = FHostile + "/rec ord;er $(touch z)";
        QVERIFY(install(BKT_RECORDER, FProgram));
        // A bare name found on PATH, and the desktop's opener, both recorders.
        QVERIFY(install(BKT_RECORDER, FBin + "/bkt-bare-name"));
        QVERIFY(install(BKT_RECORDER, FBin + "/xdg-open"));
        FDocument = FHostile + "/notes; $(touch x).txt";
        QVERIFY(install(BKT_RECORDER, FDocument, false));
        QVERIFY(install(BKT_RECORDER, FBase.filePath("garbage"), true));
        QFile garbage(FBase.filePath("garbage"));
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write("\x01\x02 not a program");
        garbage.close();
        qputenv("BKT_RECORD_DIR", QFile::encodeName(FRecords));
        qputenv("PATH", QFile::encodeName(FBin) + ":" + qgetenv("PATH"));
        QVERIFY(QDir::setCurrent(FCwd));
    }

    void init() {
        for (const QString& f : QDir(FRecords).entryList(QDir::Files))
            QFile::remove(FRecords + "/" + f);
    }

    void startsExactly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("comm");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<QString>("cwd");
        const QString hostile =
            "a \"b c\" 'd e' ; $(touch x) `touch y` | > out * \"\"\"q\"\"\" \\\"z";
        const QStringList split = {"a",  "b c", "'d", "e'",  ";", "$(touch", "x)", "`touch",
                                   "y`", "|",   ">",  "out", "*", "\"q\"",   "\\z"};
        QTest::newRow("hostile path and parameters")
            << "<program>" << hostile << "<hostile>" << (QStringList{"<program>"} + split)
            << "<hostile>";
        QTest::newRow("newlines split, quoted newline kept")
            << "<program>"
            << "one\ntwo\t\"th\nree\""
            << "<hostile>" << QStringList{"<program>", "one", "two", "th\nree"} << "<hostile>";
        QTest::newRow("no parameters, no start directory")
            << "<program>"
            << ""
            << "" << QStringList{"<program>"} << "<cwd>";
        QTest::newRow("bare name found on PATH")
            << "bkt-bare-name"
            << "--flag"
            << "<base>" << QStringList{"<bin>/bkt-bare-name", "--flag"} << "<base>";
        QTest::newRow("document to the opener")
            << "<document>"
            << "ignored $(touch x)"
            << "<base>" << QStringList{"<bin>/xdg-open", "<document>"} << "<base>";
        QTest::newRow("folder to the opener")
            << "<hostile>"
            << ""
            << "" << QStringList{"<bin>/xdg-open", "<hostile>"} << "<cwd>";
        QTest::newRow("link to the opener")
            << "https://example.org/a?b=$(touch x)&c=`touch y`"
            << ""
            << "" << QStringList{"<bin>/xdg-open", "https://example.org/a?b=$(touch x)&c=`touch y`"}
            << "<cwd>";
        QTest::newRow("link with the start directory derived from it")
            << "https://example.org/a"
            << ""
            << "https://example.org/" << QStringList{"<bin>/xdg-open", "https://example.org/a"}
            << "<cwd>";
    }

    void startsExactly() {
        QFETCH(QString, path);
        QFETCH(QString, comm);
        QFETCH(QString, directory);
        QFETCH(QStringList, argv);
        QFETCH(QString, cwd);
        auto fill = [this](QString s) {
            return s.replace("<program>", FProgram)
                .replace("<document>", FDocument)
                .replace("<hostile>", FHostile)
                .replace("<base>", FBase.path())
                .replace("<bin>", FBin)
                .replace("<cwd>", FCwd);
        };
        for (QString& a : argv)
            a = fill(a);
        bkt::LinuxProgramStarter starter;
        starter.open(bytes(fill(path)), comm.toStdString(), bytes(fill(directory)));
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        const netlab::Record r = records()[0];
        QCOMPARE(r.argv, argv);
        QCOMPARE(r.cwd, fill(cwd));
        QCOMPARE(shell_leftovers(), QStringList());
    }

    void failuresStartNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("directory");
        QTest::newRow("missing program") << "/no/such/program"
                                         << "";
        QTest::newRow("missing bare name") << "bkt-no-such-program"
                                           << "";
        QTest::newRow("start directory missing") << "<program>"
                                                 << "/no/such/dir";
        QTest::newRow("not a program") << "<garbage>"
                                       << "";
        QTest::newRow("empty path") << ""
                                    << "";
    }

    void failuresStartNothing() {
        QFETCH(QString, path);
        QFETCH(QString, directory);
        path.replace("<program>", FProgram).replace("<garbage>", FBase.filePath("garbage"));
        bkt::LinuxProgramStarter starter;
        starter.open(bytes(path), "$(touch x)", bytes(directory));
        // A start that does work, afterwards: once it is seen, the one before
        // it has had its chance.
        starter.open(bytes(FProgram), "sentinel", "");
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        QCOMPARE(records()[0].argv, (QStringList{FProgram, "sentinel"}));
        QCOMPARE(shell_leftovers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestProgramStarterLinux)
#include "test_program_starter_linux.moc"
