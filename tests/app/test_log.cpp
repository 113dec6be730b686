// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/log.h"

#include <QFile>
#include <QTest>

// Checks logging from two sides: that the installed category list agrees with the categories
// compiled into the program, and that text from outside is quoted and escaped before it is logged.
// The first test reads the list from the path in BKT_CATEGORIES; the second feeds raw bytes to
// log_text row by row.
class TestLog : public QObject {
    Q_OBJECT

private slots:
    // The installed list names every category as the program declares it,
    // with the level it logs by default.
    void categories_file_matches_the_declarations() {
        QFile file(QStringLiteral(BKT_CATEGORIES));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString listed = QString::fromUtf8(file.readAll());
        const QLoggingCategory* declared[] = {&bkt::lc_detector(), &bkt::lc_launch(),
                                              &bkt::lc_settings(), &bkt::lc_tray(),
                                              &bkt::lc_instance(), &bkt::lc_help()};
        for (const QLoggingCategory* category : declared) {
            const QString name = QString::fromLatin1(category->categoryName());
            QVERIFY(category->isInfoEnabled() && !category->isDebugEnabled());
            // For a category named "bkt.detector" the pattern wants a line starting "bkt.detector
            // " and ending "IDENTIFIER [bkt::lc_detector]". The name is escaped so that its dot
            // matches only a dot.
            const QRegularExpression line(
                QStringLiteral("^%1 .* DEFAULT_SEVERITY \\[INFO\\] "
                               "IDENTIFIER \\[bkt::lc_%2\\]$")
                    .arg(QRegularExpression::escape(name), name.section(u'.', 1)),
                QRegularExpression::MultilineOption);
            QVERIFY2(line.match(listed).hasMatch(), qPrintable(name));
        }
        // The loop finds missing entries; this count finds surplus ones.
        QCOMPARE(listed.count(QStringLiteral("IDENTIFIER")), int(std::size(declared)));
    }

    void outside_text_is_quoted_on_one_line_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << QByteArray("/usr/bin/mail") << "\"/usr/bin/mail\"";
        // The escape has exactly two hex digits, so the "c" after "\x0a" is the text's own letter.
        QTest::newRow("quote and line feed") << QByteArray("a\"b\nc") << "\"a\\\"b\\x0ac\"";
        QTest::newRow("UTF-8") << QByteArray("levél") << "\"levél\"";
        QTest::newRow("not UTF-8") << QByteArray("lev\xE9l") << "\"lev\\xe9l\"";
    }
    void outside_text_is_quoted_on_one_line() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        QCOMPARE(bkt::log_text(bytes.toStdString()), logged);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
