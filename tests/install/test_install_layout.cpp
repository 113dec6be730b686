// SPDX-License-Identifier: GPL-3.0-or-later
// Checks an installed tree (a DESTDIR copy of `cmake --install`): the theme
// icons are the program's own radar at each size, and the program finds the
// help document where the install put it, with the topic that F1 opens.
#include "core/help.h"
#include "pictures/radar.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

namespace {

// Set by install_tree.sh: the staged prefix and its bin and share folders.
QString staged(const char* name) {
    return qEnvironmentVariable(name);
}

} // namespace

class TestInstallLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (staged("BKT_STAGED_BINDIR").isEmpty())
            QSKIP("run through install_tree.sh, which stages the install tree");
    }

    void icon_is_the_radar_at_each_size_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void icon_is_the_radar_at_each_size() {
        QFETCH(int, size);
        const QString file = QStringLiteral("%1/icons/hicolor/%2x%2/apps/bkt.png")
                                 .arg(staged("BKT_STAGED_DATADIR"))
                                 .arg(size);
        QImage icon;
        QVERIFY2(icon.load(file, "PNG"), qPrintable(file));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        const QImage expected = bkt::radar_image(0, size).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), expected);
        // Transparent corners, an opaque face: a real picture, not an empty canvas.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    void program_finds_the_installed_help() {
        const std::string exe_dir =
            QDir(staged("BKT_STAGED_BINDIR")).absolutePath().toStdString() + "/";
        const std::string found = bkt::help_file_path(exe_dir, [](const std::string& p) {
            return QFileInfo::exists(QString::fromStdString(p));
        });
        QCOMPARE(QFileInfo(QString::fromStdString(found)).canonicalFilePath(),
                 QFileInfo(staged("BKT_STAGED_DATADIR") + "/bkt/bkt.html").canonicalFilePath());
    }

    void help_document_has_the_f1_topic_and_whole_links() {
        QFile file(staged("BKT_STAGED_DATADIR") + "/bkt/bkt.html");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        QVERIFY2(!utf8.hasError(), "the help document is not valid UTF-8");
        QVERIFY(text.startsWith(QStringLiteral("<!doctype html>"), Qt::CaseInsensitive));
        QVERIFY(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(text.contains(QStringLiteral("<html lang=\"hu\">")));
        // The version was filled in at build time.
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@"))));
        QVERIFY(
            text.contains(QStringLiteral("<h1>Bokarti %1</h1>").arg(QLatin1String(bkt::version))));

        QSet<QString> ids;
        for (const auto& m :
             QRegularExpression(QStringLiteral("\\bid=\"([^\"]+)\"")).globalMatch(text)) {
            QVERIFY2(!ids.contains(m.captured(1)), qPrintable("duplicate id " + m.captured(1)));
            ids.insert(m.captured(1));
        }
        QVERIFY2(ids.contains(QString::number(bkt::help_context)), "no topic for F1");
        for (const auto& m :
             QRegularExpression(QStringLiteral("href=\"#([^\"]*)\"")).globalMatch(text))
            QVERIFY2(ids.contains(m.captured(1)),
                     qPrintable("link to a missing topic #" + m.captured(1)));
    }
};

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "test_install_layout.moc"
