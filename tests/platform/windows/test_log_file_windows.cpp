// SPDX-License-Identifier: GPL-3.0-or-later
// The log file: the categories' lines, in UTF-8 with their time, never much
// larger than its cap, and the lines before it in one older file.
#include "app/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList lines_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestLogFileWindows : public QObject {
    Q_OBJECT

private slots:
    void capped_with_one_older_file() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Bokarti/bkt.log"));
        qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
        constexpr qint64 cap = 4096;
        bkt::log_to_file(path, cap);
        for (int i = 0; i < 300; ++i)
            qCInfo(bkt::lc_launch, "started \"C:\\Programok\\Levelező.exe\" line %d", i);
        qCDebug(bkt::lc_launch, "debug detail is off");

        const QString older = bkt::older_log_file(path);
        QCOMPARE(older, dir.filePath(QStringLiteral("Bokarti/bkt.old.log")));
        QVERIFY(QFile(path).size() <= cap);
        QVERIFY(QFile(older).size() <= cap);
        QVERIFY(QFile(older).size() > cap / 2);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Bokarti"))).entryList(QDir::Files).size(), 2);

        // The older file ends where the new one begins; the last line is the latest.
        const QStringList before = lines_of(older);
        const QStringList now = lines_of(path);
        QVERIFY(!before.isEmpty() && !now.isEmpty());
        const QRegularExpression line(QStringLiteral(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d bkt\.launch: started "C:\\Programok\\Levelező\.exe" line (\d+)$)"));
        auto number = [&line](const QString& text) {
            const QRegularExpressionMatch m = line.match(text);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QVERIFY2(number(now.last()) == 299, qPrintable(now.last()));
        QCOMPARE(number(now.first()), number(before.last()) + 1);
        for (const QString& text : before + now)
            QVERIFY2(number(text) >= 0, qPrintable(text));
        bkt::log_to_file(QString()); // lets go of the file, so the folder can go
    }
};

QTEST_GUILESS_MAIN(TestLogFileWindows)
#include "test_log_file_windows.moc"
