// SPDX-License-Identifier: GPL-3.0-or-later
// The English translation is complete for the code as it is (lupdate run
// afresh over the sources, into a copy), its texts keep their sources'
// arguments and accelerators, and a real start picks its language from the
// locale and the preferred languages.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One entry of a .ts file. An empty type means the translation element had no type attribute,
// which is how a finished text is marked; lupdate writes "unfinished" there for new ones.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Streams through the file and adds a message at its translation element, the last of the parts
// gathered here. An unopenable file gives an empty list; a parse error gives the messages read
// before it and a warning, so callers must check the size.
QList<Message> messages_of(const QString& path) {
    QList<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("name")) {
            // The context's name comes before its messages in the file, so it is remembered and
            // copied into each that follows.
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            m = Message{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText() moves the reader on to the end
            // tag, where the attributes are gone.
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            m.translation = xml.readElementText();
            out << m;
        }
    }
    if (xml.hasError()) qWarning("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return out;
}

// Sorted, since a translation may reorder its arguments: "%2 of %1" and "%1: %2" both give %1, %2.
// Repeats are kept, so a dropped second %1 still shows as a difference.
QStringList placeholders(const QString& text) {
    QStringList out;
    auto it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        out << it.next().captured();
    out.sort();
    return out;
}

// Counts each & that stands before a letter or the like, then takes off the escaped pairs. "&File"
// gives 1; in "R&&D" the second & matches before the D and the pair is subtracted, 1 - 1 = 0.
int accelerators(const QString& text) {
    return int(text.count(QRegularExpression(QStringLiteral("&[^&\\s;]")))) -
           int(text.count(QRegularExpression(QStringLiteral("&&"))));
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Filled once by initTestCase() and only read by the tests after it.
    QList<Message> FMessages;

private slots:
    // Qt Test runs this before the other slots and skips them if it fails. lupdate merges the
    // sources' texts into the copy, so the file in the source tree stays untouched.
    void initTestCase() {
        QVERIFY(FDir.isValid());
        const QString copy = FDir.filePath(QStringLiteral("bkt_en.ts"));
        QVERIFY(QFile::copy(QStringLiteral(BKT_TS_FILE), copy));
        // QFile::copy() carries the permissions over, and lupdate must be able to write to the
        // copy even if the source tree is read-only.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QStringList args = QStringLiteral(BKT_LUPDATE_OPTIONS).split(QLatin1Char('|'));
        args << QStringLiteral("@" BKT_LUPDATE_LIST) << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        lupdate.start(QStringLiteral(BKT_LUPDATE), args);
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());
        FMessages = messages_of(copy);
        // Without this floor, an empty list from messages_of() would let both text tests pass with
        // nothing checked.
        QVERIFY(FMessages.size() > 50);
    }

    // Gathers all the gaps before failing, so one run lists the whole work. Any type at all counts
    // as a gap, even when a translation is present.
    void every_text_has_its_english() {
        QString missing;
        for (const Message& m : FMessages)
            if (m.translation.isEmpty() || !m.type.isEmpty())
                missing += m.context + QStringLiteral(": \"") + m.source + QStringLiteral("\"") +
                           (m.type.isEmpty() ? QString() : QStringLiteral(" (") + m.type + ')') +
                           QLatin1Char('\n');
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("translations/bkt_en.ts lacks English for these "
                                           "(cmake --build build --target update_translations, "
                                           "then translate them):\n") +
                            missing));
    }

    void english_keeps_the_arguments_and_accelerators() {
        QString faults;
        for (const Message& m : FMessages) {
            // Already reported by every_text_has_its_english().
            if (m.translation.isEmpty()) continue;
            if (placeholders(m.source) != placeholders(m.translation))
                faults += m.context + QStringLiteral(": arguments differ: ") + m.translation + '\n';
            if (accelerators(m.source) != accelerators(m.translation))
                faults +=
                    m.context + QStringLiteral(": accelerators differ: ") + m.translation + '\n';
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // German and French expect English, the fallback for other languages, while C, POSIX and an
    // empty environment expect Hungarian. In "de:hu:en" German is passed over and Hungarian, the
    // next, wins.
    void a_start_speaks_the_users_language_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("english");
        QTest::newRow("American") << QStringList{"LANG=en_US.UTF-8"} << true;
        QTest::newRow("German") << QStringList{"LANG=de_DE.UTF-8"} << true;
        QTest::newRow("French") << QStringList{"LANG=fr_FR.UTF-8"} << true;
        QTest::newRow("Hungarian") << QStringList{"LANG=hu_HU.UTF-8"} << false;
        QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"} << false;
        QTest::newRow("POSIX") << QStringList{"LANG=POSIX"} << false;
        QTest::newRow("nothing set") << QStringList{} << false;
        QTest::newRow("LANGUAGE names Hungarian first")
            << QStringList{"LANGUAGE=de:hu:en", "LANG=en_US.UTF-8"} << false;
        QTest::newRow("LANGUAGE names English first")
            << QStringList{"LANGUAGE=de:en:hu", "LANG=hu_HU.UTF-8"} << true;
        QTest::newRow("LANGUAGE is ignored in the C locale")
            << QStringList{"LANGUAGE=en", "LANG=C.UTF-8"} << false;
        QTest::newRow("LC_ALL over LANG")
            << QStringList{"LC_ALL=hu_HU.UTF-8", "LANG=en_US.UTF-8"} << false;
        QTest::newRow("LC_MESSAGES over LANG")
            << QStringList{"LC_MESSAGES=en_GB.UTF-8", "LANG=hu_HU.UTF-8"} << true;
    }
    void a_start_speaks_the_users_language() {
        QFETCH(QStringList, environment);
        QFETCH(bool, english);
        QProcess bkt;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Cleared first, or the tester's own locale would leak into rows that leave a variable
        // unset, above all "nothing set".
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(name));
        for (const QString& setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
        bkt.setProcessEnvironment(env);
        bkt.start(QStringLiteral(BKT_EXE), {QStringLiteral("--help")});
        QVERIFY(bkt.waitForFinished(30000));
        QCOMPARE(bkt.exitCode(), 0);
        const QString out = QString::fromUtf8(bkt.readAllStandardOutput());
        const QString line = english ? QStringLiteral("Prints this help and exits.")
                                     : QStringLiteral("Kiírja ezt a súgót, és kilép.");
        QVERIFY2(out.contains(line), qPrintable(out));
        // Qt's own words in the same language.
        QVERIFY2(out.startsWith(english ? QStringLiteral("Usage:") : QStringLiteral("Használat:")),
                 qPrintable(out));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
