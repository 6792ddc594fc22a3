/*
 * Picks the app's language once from the "lang" setting. init stores a default in that setting
 * when it is empty, then maps "ar" to index 0 and "en" to index 1 of supportedLocales.
 * currentLocale turns the index into a QLocale and keeps it. resetForTests clears both, and it is
 * registered with StaticState when the program loads.
 */
#include "core/helper/app_locales.h"

#include "core/helper/localization.h"
#include "core/helper/static_state.h"
#include "core/network/local/cache/cache_helper.h"

#include <stdexcept>

const QList<QLocale>& AppLocales::supportedLocales() {
    static const QList<QLocale> locales = {QLocale(QLocale::Arabic, QLocale::Egypt),
                                           QLocale(QLocale::English, QLocale::UnitedStates)};
    return locales;
}

QCoro::Task<> AppLocales::init() {
    const QString system = Localization::systemLocaleName();
    const QString language = system.section(QLatin1Char('_'), 0, 0);
    // Example: a system locale "en_GB" has the language "en", which is saved. "fr_FR" is not
    // known, so "ar" is saved instead.
    if (!CacheHelper::get(QStringLiteral("lang"))) {
        // Kept in locals: temporaries inside a co_await expression are fragile with this compiler.
        const bool known = language == QLatin1String("ar") || language == QLatin1String("en");
        QString chosen = known ? language : QStringLiteral("ar");
        co_await CacheHelper::save(QStringLiteral("lang"), std::move(chosen));
    }
    // A "lang" value that is set but does not hold text throws.
    const auto lang = CacheHelper::getText(QStringLiteral("lang"));
    if (!lang) {
        throw std::runtime_error("the settings key lang does not hold a text");
    }
    // Any other text, such as "de", leaves the index unset, so a later currentLocale throws.
    if (*lang == QLatin1String("ar")) {
        s_currentIndex = 0;
    } else if (*lang == QLatin1String("en")) {
        s_currentIndex = 1;
    }
}

QLocale AppLocales::currentLocale() {
    // The locale is fixed at the first call. Running init again afterwards changes the index but
    // not this value until resetForTests.
    if (!s_currentLocale) {
        if (!s_currentIndex) {
            throw std::logic_error("the request language is not chosen: lang is neither ar nor en");
        }
        s_currentLocale = supportedLocales().at(*s_currentIndex);
    }
    return *s_currentLocale;
}

QString AppLocales::languageCode(const QLocale& locale) {
    return QLocale::languageToCode(locale.language());
}

QString AppLocales::countryCode(const QLocale& locale) {
    return QLocale::territoryToCode(locale.territory());
}

void AppLocales::resetForTests() {
    s_currentIndex.reset();
    s_currentLocale.reset();
}

// The registration runs during static initialisation; the flag is kept only so that the call
// happens.
[[maybe_unused]] const bool kAppLocalesResetRegistered =
    StaticState::add("AppLocales", &AppLocales::resetForTests);
