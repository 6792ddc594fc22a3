// Any bytes as a translation table, looked up with keys taken from the same input.
#include "core/helper/translation_table.h"

#include <QStringList>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const TranslationTable table = TranslationTable::parse(text);
        const QString keys = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        for (const QString& key : keys.split(QLatin1Char('"'))) {
            (void)table.lookup(key);
        }
        (void)table.lookup(QStringLiteral("failure.code.401"));
        (void)table.lookup(QStringLiteral("."));
        (void)table.lookup(QStringLiteral(""));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
