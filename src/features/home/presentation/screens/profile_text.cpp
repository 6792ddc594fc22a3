/*
 * Turns a settings value into display text by visiting the SettingValue variant: text is returned
 * as it is, a flag becomes true or false, and any other alternative goes through QString::number.
 */
#include "features/home/presentation/screens/profile_text.h"

#include "core/network/local/cache/cache_helper.h"

#include <type_traits>

QString ProfileText::stored(const QString& key) {
    const std::optional<SettingValue> value = CacheHelper::get(key);
    if (!value) {
        return QString();
    }
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                // Every remaining alternative must be accepted by QString::number, or this branch
                // does not compile.
                return QString::number(v);
            }
        },
        *value);
}
