/*
 * Checks how the locales are chosen at start-up and how texts are looked up. The system locale
 * name is normalised first. A request language is then taken from the stored `lang` or, failing
 * that, from the system. The display locale comes from a saved `locale`, with Arabic as the
 * default, and it decides the text table and right-to-left layout. Each slot starts from a reset
 * store, writes a settings file if needed, then runs `start`.
 */
#include "core/helper/app_locales.h"
#include "core/helper/localization.h"
#include "core/helper/translation_table.h"
#include "core/network/local/cache/cache_helper.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/test_state.h"

// JSON written with single quotes, so that tests read without escapes.
#define QJ(text) TestState::json(text)

#include <qcoro/qcorotask.h>
#include <QFile>
#include <QTest>
#include <boost/json/parse.hpp>
#include <functional>

class LocaleTest : public QObject {
    Q_OBJECT

private:
    // The start-up steps that choose the locales, on the current store.
    static void start(const QString& systemLocale) {
        awaitTask(CacheHelper::init());
        Localization::ready(systemLocale);
        awaitTask(AppLocales::init());
    }
    // Joins language and country with a dash, for example "ar" and "EG" give "ar-EG", matching the
    // table file names.
    static QString code(const QLocale& locale) {
        return AppLocales::languageCode(locale) + QLatin1Char('-') +
               AppLocales::countryCode(locale);
    }
    // Reads a JSON asset from the Qt resource system and flattens it into dotted leaf keys, so
    // `{"a":{"b":"x"}}` gives "a.b"; a missing asset gives an empty set, which the caller must
    // catch.
    static QSet<QString> keysOf(const QString& asset) {
        QFile file(QStringLiteral(":/") + asset);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QSet<QString> keys;
        // The walker is a `std::function` rather than a plain lambda because it calls itself on
        // nested objects.
        std::function<void(const boost::json::object&, const QString&)> walk =
            [&](const boost::json::object& object, const QString& prefix) {
                for (const auto& entry : object) {
                    const QString key = prefix + QString::fromStdString(std::string(entry.key()));
                    if (entry.value().is_object()) {
                        walk(entry.value().get_object(), key + QLatin1Char('.'));
                    } else {
                        keys.insert(key);
                    }
                }
            };
        // Throws if the asset is not valid JSON or its top level is not an object, so a broken
        // table fails the comparing test instead of passing empty.
        walk(boost::json::parse(file.readAll().toStdString()).as_object(), QString());
        return keys;
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() { TestState::reset(); }
    void cleanupTestCase() { TestState::reset(); }

    void normalisesTheSystemLocaleName_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("normalised");
        // "C" is replaced outright, strings of up to four characters are kept as they are, a dash
        // becomes an underscore, and a two- or three-letter language keeps its case while a short
        // country is upper-cased ("fil_ph" gives "fil_PH").
        QTest::newRow("C") << "C"
                           << "en_ISO";
        QTest::newRow("short kept") << "en"
                                    << "en";
        QTest::newRow("four kept") << "en-u"
                                   << "en-u";
        QTest::newRow("underscore") << "ar_EG"
                                    << "ar_EG";
        QTest::newRow("dash, lower country") << "en-us"
                                             << "en_US";
        QTest::newRow("three-letter language") << "fil_ph"
                                               << "fil_PH";
        // A four-letter second part such as "Hant" is taken as a script and left unchanged; a
        // third part stops any upper-casing too.
        QTest::newRow("script kept as is") << "zh_Hant"
                                           << "zh_Hant";
        QTest::newRow("long rest not upper-cased") << "zh_Hant_TW"
                                                   << "zh_Hant_TW";
        QTest::newRow("no separator") << "english"
                                      << "english";
        QTest::newRow("POSIX") << "POSIX"
                               << "POSIX";
    }
    void normalisesTheSystemLocaleName() {
        QFETCH(QString, raw);
        QFETCH(QString, normalised);
        QCOMPARE(Localization::normalizeLocaleName(raw), normalised);
    }

    void requestLanguageFollowsTheSystemAtFirstStart_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("storedLang");
        QTest::addColumn<QString>("request");
        // Any Arabic system locale gives ar-EG, any English one en-US, and an unsupported language
        // such as French falls back to ar-EG; "C" counts as English because it normalises to
        // "en_ISO".
        QTest::newRow("Arabic, Saudi Arabia") << "ar_SA"
                                              << ""
                                              << "ar-EG";
        QTest::newRow("Arabic, Egypt") << "ar_EG"
                                       << ""
                                       << "ar-EG";
        QTest::newRow("British English") << "en_GB"
                                         << ""
                                         << "en-US";
        QTest::newRow("French") << "fr_FR"
                                << ""
                                << "ar-EG";
        QTest::newRow("C locale") << "C"
                                  << ""
                                  << "en-US";
        // A stored `lang` beats the system locale in both directions.
        QTest::newRow("stored en, system now Arabic") << "ar_EG"
                                                      << "en"
                                                      << "en-US";
        QTest::newRow("stored ar, system English") << "en_US"
                                                   << "ar"
                                                   << "ar-EG";
    }
    void requestLanguageFollowsTheSystemAtFirstStart() {
        QFETCH(QString, system);
        QFETCH(QString, storedLang);
        QFETCH(QString, request);
        // An empty stored language means no settings file is written, which is what makes it a
        // first start.
        if (!storedLang.isEmpty()) {
            TestState::writeSettingsFile(
                QString::fromUtf8(QJ("{'lang':'%1'}")).arg(storedLang).toUtf8());
        }
        start(system);
        QCOMPARE(code(AppLocales::currentLocale()), request);
        // The chosen request language is written back under "lang", so the next start reads it
        // instead of the system locale.
        QCOMPARE(CacheHelper::getText(QStringLiteral("lang")),
                 AppLocales::languageCode(AppLocales::currentLocale()));
        // With no saved display locale the screens are Arabic, whatever the request language.
        QCOMPARE(code(Localization::displayLocale()), QStringLiteral("ar-EG"));
        QVERIFY(Localization::isRightToLeft());
    }

    void unknownStoredLangLeavesNoRequestLanguage() {
        TestState::writeSettingsFile(QJ("{'lang':'fr'}"));
        start(QStringLiteral("fr_FR"));
        // A stored language outside the supported set leaves no current index rather than falling
        // back, and asking for the locale then throws `std::logic_error`.
        QVERIFY(!AppLocales::currentIndex());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppLocales::currentLocale());
    }

    void displayLocaleFromASavedLocale_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("display");
        // The saved locale's language picks the table, so en_GB and en_Latn_US both give en-US; an
        // unsupported language such as de_DE falls back to the stored `lang` instead.
        QTest::newRow("en_US") << "en_US"
                               << "ar"
                               << "en-US";
        QTest::newRow("en_GB, same language") << "en_GB"
                                              << "ar"
                                              << "en-US";
        QTest::newRow("ar alone") << "ar"
                                  << "en"
                                  << "ar-EG";
        QTest::newRow("ar with script") << "ar_Arab"
                                        << "en"
                                        << "ar-EG";
        QTest::newRow("de_DE, fallback ar") << "de_DE"
                                            << "ar"
                                            << "ar-EG";
        QTest::newRow("de_DE, fallback en") << "de_DE"
                                            << "en"
                                            << "en-US";
        QTest::newRow("three parts") << "en_Latn_US"
                                     << "ar"
                                     << "en-US";
    }
    void displayLocaleFromASavedLocale() {
        QFETCH(QString, saved);
        QFETCH(QString, lang);
        QFETCH(QString, display);
        TestState::writeSettingsFile(
            QString::fromUtf8(QJ("{'locale':'%1','lang':'%2'}")).arg(saved, lang).toUtf8());
        start(QStringLiteral("ar_EG"));
        QCOMPARE(code(Localization::displayLocale()), display);
        // Right-to-left is on exactly when the display locale is ar-EG.
        QCOMPARE(Localization::isRightToLeft(), display == QLatin1String("ar-EG"));
    }

    void textsComeFromTheDisplayLocalesTable() {
        // The request language follows the English system here, yet the texts still come from the
        // Arabic table because no display locale is saved.
        start(QStringLiteral("en_US"));  // requests in English, screens still in Arabic
        QCOMPARE(Localization::text(QStringLiteral("sign_in.login")),
                 QStringLiteral("تسجيل الدخول"));
        // A dotted key through several nested levels, here ending in a numeric segment, still
        // finds its text.
        QCOMPARE(Localization::text(QStringLiteral("failure.code.401")).isEmpty(), false);

        // The store is reset between the halves so that the first start's saved `lang` cannot
        // carry into the second.
        TestState::reset();
        TestState::writeSettingsFile(QJ("{'locale':'en_US'}"));
        start(QStringLiteral("ar_EG"));
        QCOMPARE(Localization::text(QStringLiteral("sign_in.login")), QStringLiteral("Sign in"));
    }

    void missingKeyShowsItselfAndWarns() {
        start(QStringLiteral("ar_EG"));
        LogCapture log;
        // An unknown key is shown as the key itself rather than as an empty text; "failure" gives
        // no text of its own, so it also comes back as written.
        QCOMPARE(Localization::text(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
        QCOMPARE(Localization::text(QStringLiteral("failure")), QStringLiteral("failure"));
        QVERIFY(log.contains(QStringLiteral("Localization key [no.such.key] not found")));
    }

    void dottedLookupRules() {
        const QByteArray text =
            QJ("{'a.b':'flat','a':{'b':'nested','c':{'d':'deep'},'n':5},'empty':''}");
        // The flat key "a.b" and the nested a→b both exist, and the flat one wins.
        const auto table = TranslationTable::parse(text.toStdString());
        QCOMPARE(table.lookup(QStringLiteral("a.b")), QStringLiteral("flat"));
        QCOMPARE(table.lookup(QStringLiteral("a.c.d")), QStringLiteral("deep"));
        // An empty string is a real text, distinct from a missing key.
        QCOMPARE(table.lookup(QStringLiteral("empty")), QString(""));
        // Only string leaves count: a number, an object, a path that runs past a string, and an
        // empty segment all give no value.
        QVERIFY(!table.lookup(QStringLiteral("a.n")));
        QVERIFY(!table.lookup(QStringLiteral("a.c")));
        QVERIFY(!table.lookup(QStringLiteral("a.b.c")));
        QVERIFY(!table.lookup(QStringLiteral("a..b")));
        // A top level that is not an object and text that does not parse both throw
        // `std::runtime_error`.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TranslationTable::parse("[1]"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TranslationTable::parse("{"));
    }

    // Both tables give a text for the same keys, so no screen falls back to showing a key.
    void bothTablesHaveTheSameKeys() {
        const auto arabic = keysOf(QStringLiteral("assets/translations/ar-EG.json"));
        const auto english = keysOf(QStringLiteral("assets/translations/en-US.json"));
        QVERIFY(!arabic.isEmpty());
        QCOMPARE(arabic, english);
    }
};

QTEST_GUILESS_MAIN(LocaleTest)
#include "locale_test.moc"
