#pragma once

#include "core/shared/controllers/theme/theme_state.h"
#include "core/state/state_holder.h"
#include "core/style/theme_mode.h"

#include <optional>

// Holds the theme the application frame uses, read once from the stored `theme`. While it is
// unset the operating system's preference decides.
class ThemeCubit : public StateHolder<ThemeState> {
public:
    ThemeCubit() : StateHolder(ThemeState::ThemeInitial) {}

    std::optional<ThemeMode> themeMode() const { return m_themeMode; }

    // Reads `theme` ("light" or "dark"; any other text changes nothing) and emits. A value that
    // is not text stops it before the emission.
    void getSettings();

private:
    std::optional<ThemeMode> m_themeMode;
};
