/*
 * Holds the display locale and its translation texts as static state. ready() records the saved
 * and system locale names. displayLocale() chooses the display locale once, from the saved name
 * when there is one, and keeps the choice. text() loads that locale's JSON table on first use and
 * looks keys up in it. installToolkitTranslations() replaces Qt's own catalogue for the chosen
 * locale. resetForTests(), registered with StaticState, returns all of this to its starting state.
 */
#include "core/helper/localization.h"

#include "core/helper/app_assets.h"
#include "core/helper/app_locales.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/network/local/cache/cache_helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLibraryInfo>
#include <stdexcept>

namespace {

// Deprecated language and country codes and their current replacements.
QString currentLanguageCode(const QString& code) {
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("tl"), QStringLiteral("fil")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    // A code that is not in the table comes back unchanged, so codes that are already current pass
    // straight through.
    return replaced.value(code, code);
}

QString currentCountryCode(const QString& code) {
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replaced.value(code, code);
}

}  // namespace

void Localization::ready(const QString& rawSystemLocaleName) {
    s_savedLocale = CacheHelper::getText(QStringLiteral("locale"));
    s_systemLocaleName = normalizeLocaleName(rawSystemLocaleName);
}

QString Localization::normalizeLocaleName(const QString& name) {
    // The POSIX "C" locale names no language, so it maps to a fixed name.
    if (name == QLatin1String("C")) {
        return QStringLiteral("en_ISO");
    }
    // A name of four characters or fewer stays as given. The check also keeps the at(2) and at(3)
    // calls below within range.
    if (name.size() <= 4) {
        return name;
    }
    const auto isSeparator = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); };
    qsizetype at = -1;
    if (isSeparator(name.at(2))) {
        at = 2;
    } else if (isSeparator(name.at(3))) {
        at = 3;
    }
    if (at < 0) {
        return name;
    }
    // A remaining part shorter than four characters is taken as a country and upper-cased ("en-us"
    // -> "en_US"). A longer one such as "Hant_TW" keeps its case. Only the first separator is
    // replaced.
    QString rest = name.mid(at + 1);
    if (rest.size() < 4) {
        rest = rest.toUpper();
    }
    return name.left(at) + QLatin1Char('_') + rest;
}

QLocale Localization::chooseDisplayLocale(const std::optional<QString>& saved,
                                          const QList<QLocale>& supported,
                                          const QLocale& fallback) {
    // With no saved text the answer is the first supported locale, so `supported` must not be
    // empty.
    if (!saved) {
        return supported.first();
    }
    const QStringList parts = saved->split(QLatin1Char('_'));
    const QString language = currentLanguageCode(parts.value(0));
    QString country;
    // A second part of four characters is a script, not a country, so "sr_Latn" gives no country
    // while "sr_Latn_RS" takes "RS". As another example, "iw_IL" gives language "he" and country
    // "IL".
    if (parts.size() == 2 && parts[1].size() != 4) {
        country = parts[1];
    } else if (parts.size() >= 3) {
        country = parts[2];
    }
    country = currentCountryCode(country);
    // An exact language-and-country match is tried first, then the first locale with the same
    // language alone, so "en_GB" can fall to an "en" locale of another country.
    for (const QLocale& locale : supported) {
        if (AppLocales::languageCode(locale) == language &&
            AppLocales::countryCode(locale) == country) {
            return locale;
        }
    }
    for (const QLocale& locale : supported) {
        if (AppLocales::languageCode(locale) == language) {
            return locale;
        }
    }
    return fallback;
}

QLocale Localization::displayLocale() {
    if (!s_displayLocale) {
        // The fallback is only read when a saved locale matches nothing supported.
        const auto& supported = AppLocales::supportedLocales();
        s_displayLocale = s_savedLocale ? chooseDisplayLocale(s_savedLocale, supported,
                                                              AppLocales::currentLocale())
                                        : supported.first();
    }
    return *s_displayLocale;
}

QString Localization::languageCode() {
    return AppLocales::languageCode(displayLocale());
}

bool Localization::isRightToLeft() {
    return displayLocale().textDirection() == Qt::RightToLeft;
}

// The file is named language-country, for example "en-US.json". A table that is not valid JSON
// throws from TranslationTable::parse.
void Localization::loadTable() {
    const QLocale locale = displayLocale();
    const QString path = AppAssets::resource(
        QStringLiteral("assets/translations/%1-%2.json")
            .arg(AppLocales::languageCode(locale), AppLocales::countryCode(locale)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("Cannot load %1: %2").arg(path, file.errorString()).toStdString());
    }
    const QByteArray data = file.readAll();
    s_table = TranslationTable::parse(
        std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

bool Localization::installToolkitTranslations() {
    // The earlier translator is removed first, so repeated calls never leave two catalogues
    // installed. If the new load then fails, none is installed.
    if (s_toolkitTranslator) {
        QCoreApplication::removeTranslator(s_toolkitTranslator.get());
        s_toolkitTranslator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_ar.qm" gathers the catalogues of the Qt modules the program uses.
    if (!translator->load(displayLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        // Qt's own texts are already in English, so a missing English catalogue is not logged.
        if (languageCode() != QLatin1String("en")) {
            qCInfo(lcLocale).noquote() << QStringLiteral("No Qt translations for %1 in %2")
                                              .arg(displayLocale().name(), folder);
        }
        return false;
    }
    // The translator is kept in s_toolkitTranslator after installation so it stays alive while Qt
    // holds the raw pointer.
    QCoreApplication::installTranslator(translator.get());
    s_toolkitTranslator = std::move(translator);
    return true;
}

QString Localization::text(const QString& key) {
    if (!s_table) {
        loadTable();
    }
    // Because the table loads on first use, loadTable's exception can come out of any lookup.
    if (auto found = s_table->lookup(key)) {
        return *found;
    }
    qCWarning(lcLocale).noquote() << QStringLiteral("Localization key [%1] not found").arg(key);
    return key;
}

// This returns to the state before ready(): the next displayLocale() chooses again and the next
// text() reloads the table.
void Localization::resetForTests() {
    s_systemLocaleName = QStringLiteral("en_US");
    s_savedLocale.reset();
    s_displayLocale.reset();
    s_table.reset();
    if (s_toolkitTranslator) {
        QCoreApplication::removeTranslator(s_toolkitTranslator.get());
        s_toolkitTranslator.reset();
    }
}

[[maybe_unused]] const bool kLocalizationResetRegistered =
    StaticState::add("Localization", &Localization::resetForTests);
