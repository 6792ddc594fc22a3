/*
 * Loads the stored theme choice into the holder and asks listeners to redraw.
 */
#include "core/shared/controllers/theme/theme_cubit.h"

#include "core/network/local/cache/cache_helper.h"

void ThemeCubit::getSettings() {
    const std::optional<QString> theme = CacheHelper::getText(QStringLiteral("theme"));
    // With nothing stored, the mode stays unset and nothing is emitted.
    if (!theme) {
        return;
    }
    if (*theme == QLatin1String("dark")) {
        m_themeMode = ThemeMode::Dark;
    } else if (*theme == QLatin1String("light")) {
        m_themeMode = ThemeMode::Light;
    }
    (void)emitState(ThemeState::ThemeInitial);
}
