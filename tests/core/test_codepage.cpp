// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codepage.h"
#include "core_test.h"

#include <QString>

namespace {

// Bytes 0x80 to 0xFF of Windows-1250, sixteen to a line; the unassigned ones
// as replacement characters.
// clang-format off
const char16_t* const windows1250_rows[8] = {
    u"€�‚�„…†‡�‰Š‹ŚŤŽŹ",
    u"�‘’“”•–—�™š›śťžź",
    u"\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż",
    u"°±˛ł´µ¶·¸ąş»Ľ˝ľż",
    u"ŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎ",
    u"ĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢß",
    u"ŕáâăäĺćçčéęëěíîď",
    u"đńňóôőö÷řůúűüýţ˙",
};
// clang-format on

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

// Both tests compare bytes: display_text returns a std::string, and the expected text is turned
// into UTF-8 before the comparison. The first covers the Windows-1250 table byte by byte, the
// second the choice between the two encodings.
class TestCodepage : public QObject {
    Q_OBJECT

private slots:
    void every_upper_byte_data() {
        QTest::addColumn<std::string>("byte");
        QTest::addColumn<std::string>("shown");
        for (int b = 0x80; b <= 0xFF; ++b) {
            // Row and column are the two hex digits: 0x8A gives row (0x8A - 0x80) / 16 = 0 and
            // column 10, which is Š.
            const char16_t c = windows1250_rows[(b - 0x80) / 16][b % 16];
            QTest::addRow("0x%02X", b) << std::string(1, char(b)) << utf8(QString(QChar(c)));
        }
    }
    void every_upper_byte() {
        QFETCH(std::string, byte);
        QFETCH(std::string, shown);
        // A lone byte from 0x80 up is never valid UTF-8, which is what sends each row to the
        // Windows-1250 reading.
        QVERIFY(!bkt::is_utf8(byte));
        QCOMPARE(bkt::display_text(byte), shown);
    }

    void each_value_read_as_a_whole_data() {
        QTest::addColumn<std::string>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << std::string() << QString();
        QTest::newRow("ASCII") << std::string("/usr/bin/mail -x") << "/usr/bin/mail -x";
        // Both sides pass the length 5, or the text would be cut at the NUL.
        QTest::newRow("control bytes and NUL kept")
            << std::string("a\0b\tc", 5) << QString::fromUtf8("a\0b\tc", 5);
        QTest::newRow("UTF-8") << std::string("Levelez\xC5\x91") << "Levelező";
        QTest::newRow("Windows-1250") << std::string("Levelez\xF5") << "Levelező";
        QTest::newRow("four-byte UTF-8") << std::string("\xF0\x9F\x93\xA7") << "📧";
        QTest::newRow("UTF-8 wins where both read") << std::string("\xC3\xA1") << "á";
        // The same C3 A1 as in the row above, but the invalid E1 after it changes how they are
        // read: the value is never split between encodings.
        QTest::newRow("one stray byte: all Windows-1250") << std::string("\xC3\xA1 \xE1") << "Ăˇ á";
        // A lax decoder would read C0 AF as a slash.
        QTest::newRow("overlong form") << std::string("\xC0\xAF") << "ŔŻ";
        // These bytes would encode U+D800, which UTF-8 does not allow.
        QTest::newRow("surrogate") << std::string("\xED\xA0\x80") << "í\u00A0€";
        // The bytes would give U+110000, one past the last code point. 0x90 is unassigned in
        // Windows-1250, hence the replacement character.
        QTest::newRow("above U+10FFFF") << std::string("\xF4\x90\x80\x80") << "ô�€€";
        QTest::newRow("cut short") << std::string("x\xC5") << "xĹ";
        QTest::newRow("lone continuation byte") << std::string("a\x91") << "a‘";
    }
    void each_value_read_as_a_whole() {
        QFETCH(std::string, stored);
        QFETCH(QString, shown);
        QCOMPARE(bkt::display_text(stored), utf8(shown));
    }
};

QTEST_APPLESS_MAIN(TestCodepage)
#include "test_codepage.moc"
