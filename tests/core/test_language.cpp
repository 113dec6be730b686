// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/event_log.h"
#include "core/help.h"
#include "core/language.h"
#include "core/launch.h"
#include "core/texts.h"
#include "core_test.h"

#include <cstring>
#include <set>
#include <vector>

// Checks how the interface language is chosen, how numbered placeholders are filled, how event
// texts are translated and which help file path is picked. Three tests are tables: a slot ending
// in _data adds columns and rows, and Qt Test then runs the slot of the same name once for each
// row. The event test has no table; it walks from the source text to a translated one and back.
// The translator it installs outlives the call, so cleanup() removes it between tests. The two
// metatype declarations let these types serve as table columns.
Q_DECLARE_METATYPE(bkt::Language)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Answers two texts of the event log in English and leaves the rest alone.
std::string fake_english(const char* context, const char* source) {
    // An empty answer means "not known": the caller then keeps the Hungarian source, which the
    // event test relies on for the skipped event.
    if (std::strcmp(context, "EventLog") != 0) return {};
    if (std::strcmp(source, "Elindítva: %1 – %2 (PID %3, %4)") == 0)
        return "Started: %1 (PID %3, %4) from %2";
    // The reason is looked up by itself and then goes in as %4, so it needs its own translation.
    if (std::strcmp(source, "kapcsolódáskor") == 0) return "on connect";
    return {};
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test also runs this after a failed test. QCOMPARE returns at the first mismatch, so a
    // reset at the end of a test body could be missed.
    void cleanup() { bkt::set_text_translator(nullptr); }

    // The rows fix an order of decisions: a C or POSIX locale gives Hungarian whatever the list
    // holds; otherwise the first Hungarian or English entry in the list wins, even against the
    // locale; a list with neither gives English.
    void language_from_the_locale_and_preferred_languages_data() {
        using L = bkt::Language;
        using List = std::vector<std::string>;
        QTest::addColumn<std::string>("locale");
        QTest::addColumn<List>("preferred");
        QTest::addColumn<L>("expected");
        QTest::newRow("Hungarian")
            << std::string("hu_HU.UTF-8") << List{"hu-HU", "hu"} << L::Hungarian;
        QTest::newRow("American") << std::string("en_US.UTF-8") << List{"en-US", "en"}
                                  << L::English;
        QTest::newRow("German reads English")
            << std::string("de_DE.UTF-8") << List{"de-DE", "de"} << L::English;
        QTest::newRow("French reads English")
            << std::string("fr_FR") << List{"fr-FR"} << L::English;
        QTest::newRow("C keeps the source texts") << std::string("C") << List{"C"} << L::Hungarian;
        QTest::newRow("C.UTF-8") << std::string("C.UTF-8") << List{"C"} << L::Hungarian;
        QTest::newRow("POSIX") << std::string("POSIX") << List{} << L::Hungarian;
        QTest::newRow("C wins over LANGUAGE, as in gettext")
            << std::string("C.UTF-8") << List{"en", "de"} << L::Hungarian;
        QTest::newRow("Hungarian named before English")
            << std::string("en_US.UTF-8") << List{"de", "hu", "en-US"} << L::Hungarian;
        QTest::newRow("English named before Hungarian")
            << std::string("hu_HU.UTF-8") << List{"de", "en-GB", "hu-HU"} << L::English;
        QTest::newRow("neither named") << std::string("de_AT") << List{"de-AT", "fr"} << L::English;
        QTest::newRow("nothing named") << std::string("de_AT") << List{} << L::English;
        QTest::newRow("no locale setting (Windows), Hungarian user")
            << std::string() << List{"hu-HU"} << L::Hungarian;
        QTest::newRow("no locale setting (Windows), other user")
            << std::string() << List{"sv-SE"} << L::English;
        QTest::newRow("underscores and modifiers")
            << std::string("hu_HU@euro") << List{"HU_hu.ISO-8859-2"} << L::Hungarian;
        // "hup" shares its first two letters with "hu", so comparing only a prefix would wrongly
        // choose Hungarian.
        QTest::newRow("a language that only starts like one")
            << std::string("hup") << List{"hup", "enx"} << L::English;
    }
    void language_from_the_locale_and_preferred_languages() {
        QFETCH(std::string, locale);
        QFETCH(std::vector<std::string>, preferred);
        QFETCH(bkt::Language, expected);
        QCOMPARE(bkt::choose_language(locale, preferred), expected);
    }

    void patterns_take_their_arguments_once_in_any_order_data() {
        QTest::addColumn<std::string>("pattern");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("in order") << std::string("%1 – %2") << std::string("a – b");
        QTest::newRow("reordered") << std::string("%2 of %1") << std::string("b of a");
        // The third argument is "%2x". %3 puts it in and %1 adds "a", giving "%2xa"; a second pass
        // over the result would turn it into "bxa".
        QTest::newRow("an argument's own %2 stays") << std::string("%3%1") << std::string("%2xa");
        QTest::newRow("no such argument") << std::string("%1 %9 100%") << std::string("a %9 100%");
        QTest::newRow("percent at the end") << std::string("%") << std::string("%");
    }
    void patterns_take_their_arguments_once_in_any_order() {
        QFETCH(std::string, pattern);
        QFETCH(std::string, expected);
        QCOMPARE(bkt::filled(pattern, {"a", "b", "%2x"}), expected);
    }

    void event_texts_go_through_the_translator() {
        // Made before a translator is set, so it can serve as the reference for the last
        // comparison.
        const bkt::Event hungarian =
            bkt::started_event("Posta", "/bin/posta", 42, bkt::LaunchReason::Connect);
        QCOMPARE(hungarian.text,
                 std::string("Elindítva: „Posta” – /bin/posta (PID 42, kapcsolódáskor)"));
        bkt::set_text_translator(fake_english);
        // A translation may move the arguments; a text it does not know stays Hungarian.
        QCOMPARE(bkt::started_event("Posta", "/bin/posta", 42, bkt::LaunchReason::Connect).text,
                 std::string("Started: „Posta” (PID 42, on connect) from /bin/posta"));
        QCOMPARE(bkt::skipped_event("Posta", bkt::SkipReason::NulByte, {}).text,
                 std::string("Nem indult el: „Posta” – NUL bájtot tartalmaz"));
        bkt::set_text_translator(nullptr);
        QCOMPARE(bkt::started_event("Posta", "/bin/posta", 42, bkt::LaunchReason::Connect).text,
                 hungarian.text);
    }

    void help_in_the_language_folder_else_the_original_data() {
        QTest::addColumn<std::string>("existing");
        QTest::addColumn<std::string>("folder");
        QTest::addColumn<std::string>("expected");
        const std::string own = "/opt/bkt/bkt.html", own_en = "/opt/bkt/en/bkt.html";
        const std::string shared = "/opt/bkt/../share/bkt/bkt.html";
        const std::string shared_en = "/opt/bkt/../share/bkt/en/bkt.html";
        QTest::newRow("Hungarian beside") << own + "|" + own_en << std::string() << own;
        QTest::newRow("English beside") << own + "|" + own_en << std::string("en/") << own_en;
        QTest::newRow("English installed")
            << shared + "|" + shared_en << std::string("en/") << shared_en;
        // Only the shared original exists here, so a missing translation must not stop the search
        // at the program's own folder.
        QTest::newRow("no English: the original") << shared << std::string("en/") << shared;
        QTest::newRow("nothing: beside, to be reported")
            << std::string() << std::string("en/") << own;
    }
    void help_in_the_language_folder_else_the_original() {
        QFETCH(std::string, existing);
        QFETCH(std::string, folder);
        QFETCH(std::string, expected);
        std::set<std::string> files;
        for (std::size_t from = 0; from < existing.size();) {
            // Without a further bar, find() returns npos. Clamping it to the size ends the loop;
            // npos + 1 would wrap to 0 and start over.
            const std::size_t bar = std::min(existing.find('|', from), existing.size());
            files.insert(existing.substr(from, bar - from));
            from = bar + 1;
        }
        // Stands in for the disk by comparing strings, so the ".." in the shared paths must come
        // back exactly as written.
        const auto exists = [&](const std::string& p) { return files.count(p) > 0; };
        QCOMPARE(bkt::help_file_path("/opt/bkt/", exists, folder), expected);
    }
};

QTEST_APPLESS_MAIN(TestLanguage)
#include "test_language.moc"
