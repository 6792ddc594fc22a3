#pragma once

#include "core/helper/translation_table.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>
#include <optional>

// The localisation facility: the display locale, chosen once, and its table of texts.
class Localization {
public:
    Localization() = delete;

    // Start-up step: reads the display locale saved under the settings key `locale` and the
    // operating system's locale name (normalised).
    static void ready(const QString& rawSystemLocaleName);

    static QString systemLocaleName() { return s_systemLocaleName; }

    // "C" -> "en_ISO"; short names kept; "en-us" -> "en_US"; "zh_Hant_TW" -> "zh_Hant_TW".
    static QString normalizeLocaleName(const QString& name);

    // The display locale for a saved locale text (or none), among `supported`, else `fallback`.
    static QLocale chooseDisplayLocale(const std::optional<QString>& saved,
                                       const QList<QLocale>& supported, const QLocale& fallback);

    // Fixed at its first read, after ready() and AppLocales::init().
    static QLocale displayLocale();
    // The display locale's language code ("ar" or "en").
    static QString languageCode();
    static bool isRightToLeft();

    // Loads the display locale's table. Throws std::runtime_error with the load error's text.
    static void loadTable();

    // Loads the toolkit's own texts (context menus, standard dialogs) for the display locale from
    // the system's Qt translations, and installs them. A missing catalogue leaves them in English
    // and says so in the developer log. Returns whether a catalogue was found.
    static bool installToolkitTranslations();

    // The text of a dotted key in the display locale's table; a missing key gives the key itself
    // and a warning in the developer log.
    static QString text(const QString& key);

    static void resetForTests();

private:
    static inline QString s_systemLocaleName = QStringLiteral("en_US");
    static inline std::optional<QString> s_savedLocale;
    static inline std::optional<QLocale> s_displayLocale;
    static inline std::optional<TranslationTable> s_table;
    static inline std::unique_ptr<QTranslator> s_toolkitTranslator;
};
