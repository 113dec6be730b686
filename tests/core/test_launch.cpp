// SPDX-License-Identifier: GPL-3.0-or-later
// How parameters become arguments, and what counts as a link: byte rules that
// must agree with Qt's own splitting wherever the text is plain ASCII.
#include "core/launch.h"

#include <QProcess>
#include <QTest>

using Bytes = QList<QByteArray>;

namespace {

Bytes from_std(const std::vector<std::string>& words) {
    Bytes out;
    for (const std::string& w : words)
        out << QByteArray::fromStdString(w);
    return out;
}

bool ascii(const QByteArray& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT

private slots:
    void split_parameters_data() {
        QTest::addColumn<QByteArray>("comm");
        QTest::addColumn<Bytes>("words");
        QTest::newRow("empty") << QByteArray() << Bytes{};
        QTest::newRow("only blanks") << QByteArray(" \t\r\n\v\f ") << Bytes{};
        QTest::newRow("blanks and tabs") << QByteArray(" a\tb  \t c ") << Bytes{"a", "b", "c"};
        QTest::newRow("quotes group") << QByteArray("\"a b\" c\"d e\"f") << Bytes{"a b", "cd ef"};
        QTest::newRow("quoted line break") << QByteArray("\"x\ny\" z") << Bytes{"x\ny", "z"};
        QTest::newRow("a pair is nothing") << QByteArray("a \"\" b \"\"") << Bytes{"a", "b"};
        QTest::newRow("three are one literal quote")
            << QByteArray("\"\"\"q\"\"\" a\"\"\"b") << Bytes{"\"q\"", "a\"b"};
        QTest::newRow("four: a literal, then a quote opens")
            << QByteArray("\"\"\"\" q") << Bytes{"\" q"};
        QTest::newRow("six: two literals") << QByteArray("\"\"\"\"\"\"") << Bytes{"\"\""};
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("a \"b c") << Bytes{"a", "b c"};
        QTest::newRow("backslash and single quotes are plain")
            << QByteArray("'a b' \\\"c d\"") << Bytes{"'a", "b'", "\\c d"};
        QTest::newRow("shell characters are plain")
            << QByteArray("$(x) `y` ~ * ;|&") << Bytes{"$(x)", "`y`", "~", "*", ";|&"};
        QTest::newRow("Latin-2 bytes kept")
            << QByteArray("\xe1rv\xedz \"t\xfbr\xf5 x\"") << Bytes{"\xe1rv\xedz", "t\xfbr\xf5 x"};
        QTest::newRow("bytes 0x85 and 0xa0 are no blanks") << QByteArray("a\x85"
                                                                         "b c\xa0"
                                                                         "d e\xc2\xa0"
                                                                         "f")
                                                           << Bytes{"a\x85"
                                                                    "b",
                                                                    "c\xa0"
                                                                    "d",
                                                                    "e\xc2\xa0"
                                                                    "f"};
    }

    void split_parameters() {
        QFETCH(QByteArray, comm);
        QFETCH(Bytes, words);
        QCOMPARE(from_std(bkt::split_parameters(comm.toStdString())), words);
        if (ascii(comm)) {
            Bytes qt;
            for (const QString& w : QProcess::splitCommand(QString::fromLatin1(comm)))
                qt << w.toLatin1();
            QCOMPARE(qt, words);
        }
    }

    void looks_like_url_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("url");
        QTest::newRow("web") << QByteArray("https://example.org/") << true;
        QTest::newRow("mail") << QByteArray("mailto:a@example.org") << true;
        QTest::newRow("scheme with plus, dot, dash") << QByteArray("svn+ssh.x-y://h") << true;
        QTest::newRow("one letter: a drive, not a scheme") << QByteArray("c:/x") << false;
        QTest::newRow("absolute path") << QByteArray("/usr/bin/x") << false;
        QTest::newRow("name with a colon after a slash") << QByteArray("./a:b") << false;
        QTest::newRow("starts with a digit") << QByteArray("1ab:x") << false;
        QTest::newRow("no colon") << QByteArray("program") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void looks_like_url() {
        QFETCH(QByteArray, path);
        QFETCH(bool, url);
        QCOMPARE(bkt::looks_like_url(path.toStdString()), url);
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "test_launch.moc"
