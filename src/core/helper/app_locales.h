#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// The two supported locales and the request language, chosen once at start-up from `lang`.
class AppLocales {
public:
    AppLocales() = delete;

    // ar-EG, then en-US.
    static const QList<QLocale>& supportedLocales();

    // Chooses currentIndex from `lang`, first saving the operating system's language there
    // ("ar" or "en", else "ar") when it holds nothing.
    static QCoro::Task<> init();

    static std::optional<int> currentIndex() { return s_currentIndex; }

    // Fixed at its first read. Throws std::logic_error when init() chose no index.
    static QLocale currentLocale();

    // "ar", "en", ...: the code the service is told and screens compare with.
    static QString languageCode(const QLocale& locale);
    static QString countryCode(const QLocale& locale);

    static void resetForTests();

private:
    static inline std::optional<int> s_currentIndex;
    static inline std::optional<QLocale> s_currentLocale;
};
