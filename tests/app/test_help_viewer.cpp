// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps the help from showing is logged and told in a box that leaves the
// rest of the program usable; the Linux opener reports a desktop that cannot
// show the document.
#include "app/help_viewer.h"
#include "app/log.h"
#include "category_log.h"
#include "platform/desktop_session.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<QMessageBox*> boxes() {
    QList<QMessageBox*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) found << box;
    return found;
}

// An opener that answers at once, as told.
struct Opener {
    QString fails_with; // empty: the document opens
    QList<QUrl> asked;
    bkt::DocumentOpener get() {
        return [this](const QUrl& url, const std::function<void(const QString&)>& failed) {
            asked << url;
            if (!fails_with.isEmpty()) failed(fails_with);
        };
    }
};

bool write_script(const QString& path, const QByteArray& body) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n" + body) > 0 &&
           f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FHelp;

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FHelp = FDir.filePath("bkt.html");
        QFile f(FHelp);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    void cleanup() {
        for (QMessageBox* box : boxes())
            delete box;
    }

    void what_keeps_the_help_away_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("fails_with");
        QTest::addColumn<QString>("logged"); // empty: nothing logged, no box
        QTest::newRow("opened") << true << QString() << QString();
        QTest::newRow("missing file") << false << QString() << "is missing";
        QTest::newRow("no program shows it") << true << "xdg-open ended with status 3"
                                             << "xdg-open ended with status 3";
    }
    void what_keeps_the_help_away() {
        QFETCH(bool, present);
        QFETCH(QString, fails_with);
        QFETCH(QString, logged);
        Opener opener{fails_with, {}};
        CategoryLog log("bkt.help");
        {
            bkt::DesktopHelpViewer viewer(opener.get());
            const QString file = present ? FHelp : FDir.filePath("gone.html");
            viewer.show_help(file.toStdString(), 1000);
            if (present) {
                QCOMPARE(opener.asked.size(), 1);
                QCOMPARE(opener.asked[0].fragment(), QStringLiteral("1000"));
                QCOMPARE(opener.asked[0].toLocalFile(), FHelp);
            } else {
                QVERIFY(opener.asked.isEmpty());
            }
            if (logged.isEmpty()) {
                QVERIFY(boxes().isEmpty());
                QVERIFY(log.lines().isEmpty());
                return;
            }
            QCOMPARE(log.lines().size(), 1);
            QVERIFY2(log.lines()[0].contains(logged), qPrintable(log.lines()[0]));
            QVERIFY(log.lines()[0].contains(file));
            // One box however often it is asked, and not modal.
            viewer.show_help(file.toStdString(), 1000);
            QCOMPARE(boxes().size(), 1);
            QVERIFY(!boxes()[0]->isModal());
            QVERIFY(boxes()[0]->text().contains(file));
        }
        // The viewer takes its box with it.
        QVERIFY(boxes().isEmpty());
    }

    // The Linux opener runs xdg-open from PATH and hears how it ended.
    void xdg_open_data() {
        QTest::addColumn<QByteArray>("script"); // empty: no xdg-open on PATH
        QTest::addColumn<QString>("why");       // empty: opened
        QTest::newRow("opens") << QByteArray("printf '%s' \"$1\" > \"$0.url\"\n") << QString();
        QTest::newRow("no browser") << QByteArray("exit 3\n") << "xdg-open ended with status 3";
        QTest::newRow("no xdg-open") << QByteArray() << "xdg-open:";
    }
    void xdg_open() {
        QFETCH(QByteArray, script);
        QFETCH(QString, why);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        if (!script.isEmpty()) QVERIFY(write_script(bin.filePath("xdg-open"), script));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        QStringList failures;
        const QUrl url = QUrl::fromLocalFile(FDir.filePath("a b.html#x"));
        bkt::open_document(url, [&](const QString& text) { failures << text; });
        qputenv("PATH", path);
        if (why.isEmpty()) {
            QTRY_VERIFY(QFile::exists(bin.filePath("xdg-open.url")));
            QTest::qWait(200); // a failure would come with the end
            QVERIFY(failures.isEmpty());
            QFile f(bin.filePath("xdg-open.url"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QUrl(QString::fromUtf8(f.readAll())), url);
        } else {
            QTRY_COMPARE(failures.size(), 1);
            QVERIFY2(failures[0].startsWith(why), qPrintable(failures[0]));
        }
    }
};

QTEST_MAIN(TestHelpViewer)
#include "test_help_viewer.moc"
