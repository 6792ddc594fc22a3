// Any text as the operating system's locale name or a saved display locale.
#include "core/helper/app_locales.h"
#include "core/helper/localization.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString normalised = Localization::normalizeLocaleName(name);
    // Normalising is stable: a normalised name stays as it is.
    if (Localization::normalizeLocaleName(normalised) != normalised) {
        std::abort();
    }
    const auto& supported = AppLocales::supportedLocales();
    const QLocale chosen = Localization::chooseDisplayLocale(name, supported, supported.first());
    if (!supported.contains(chosen)) {
        std::abort();
    }
    return 0;
}
