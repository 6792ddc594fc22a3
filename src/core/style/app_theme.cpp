/*
 * Builds the two application themes and installs them. light() and dark() each build once into a
 * function-local static, so what AppSize and AppColors report at that first call stays in the
 * theme. The light build loads fonts and fills a palette for every colour group. The dark build
 * copies the style's standard palette and the application font. forMode picks a theme from an
 * explicit mode or from the system palette, and apply pushes that theme's palette and font onto
 * the application and a root widget.
 */
#include "core/style/app_theme.h"

#include "core/helper/app_assets.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStyle>
#include <QWidget>

const AppTheme& AppTheme::light() {
    static const AppTheme theme = buildLight();
    return theme;
}

const AppTheme& AppTheme::dark() {
    static const AppTheme theme = buildDark();
    return theme;
}

void AppTheme::loadFonts() {
    // The flag makes loading run once per run, even when the first attempt registered no font.
    static bool loaded = false;
    if (loaded) {
        return;
    }
    loaded = true;
    // scripts/setup puts the El Messiri files under assets/fonts when it can fetch them; the
    // build compiles in whatever is there.
    bool bundled = false;
    const QDir fonts(AppAssets::resource(QStringLiteral("assets/fonts")));
    for (const QString& name : fonts.entryList({QStringLiteral("*.woff"), QStringLiteral("*.woff2"),
                                                QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                               QDir::Files)) {
        // addApplicationFont returns -1 on failure, so one readable file is enough to mark the
        // bundle present.
        if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0) {
            bundled = true;
        }
    }
    QStringList substitutes;
    if (bundled) {
        substitutes << QStringLiteral("El Messiri");
    }
    substitutes << QStringLiteral("Noto Naskh Arabic") << QStringLiteral("Noto Sans");
    // Substitutes are listed in order, with the bundled family, when it loaded, ahead of the two
    // Noto families.
    QFont::insertSubstitutions(fontFamily(), substitutes);
}

QFont AppTheme::font(double pixelSize, int weight) {
    QFont font(fontFamily());
    // The size is truncated, then clamped to at least 1: 0.6 becomes 1 and 13.9 becomes 13.
    font.setPixelSize(qMax(1, static_cast<int>(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

bool AppTheme::systemPrefersDark() {
    // Qt 6.4 has no colour-scheme hint: a dark system palette is the platform's dark preference.
    const QPalette system =
        QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    // QColor lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    return system.color(QPalette::Window).lightness() < 128;
}

const AppTheme& AppTheme::forMode(std::optional<ThemeMode> mode) {
    // An explicit mode wins; only a missing one consults the system palette.
    const bool darkMode = mode ? *mode == ThemeMode::Dark : systemPrefersDark();
    return darkMode ? dark() : light();
}

void AppTheme::apply(QWidget* root) const {
    // The application-wide palette and font are set first, then root gets them set on itself as
    // well.
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
    if (root) {
        root->setPalette(m_palette);
        root->setFont(m_font);
    }
}

AppTheme AppTheme::buildLight() {
    loadFonts();
    AppTheme theme;
    theme.m_light = true;
    // Read at build time, so the stored theme at that moment decides this primary colour for the
    // rest of the run.
    theme.m_primary = AppColors::primary();

    const QColor white = AppColors::white();
    const QColor onSurface = AppColors::dialogText();
    QPalette palette;
    // The same colours go into all three groups, so inactive and disabled widgets get the active
    // colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, white);
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::AlternateBase, QColor::fromRgba(0xFFFAFAFA));
        palette.setColor(group, QPalette::WindowText, onSurface);
        palette.setColor(group, QPalette::Text, onSurface);
        palette.setColor(group, QPalette::Button, QColor::fromRgba(0xFF2E3192));
        palette.setColor(group, QPalette::ButtonText, white);
        palette.setColor(group, QPalette::Highlight, theme.m_primary);
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::PlaceholderText, QColor::fromRgba(0xFFA4ACAD));
        palette.setColor(group, QPalette::Link, QColor::fromRgba(0xFF19183F));
        palette.setColor(group, QPalette::ToolTipBase, QColor::fromRgba(0xFF213047));
        palette.setColor(group, QPalette::ToolTipText, white);
    }
    theme.m_palette = palette;
    // The base font is sized by getSize, the smaller of the two scalings, at the first build.
    theme.m_font = font(AppSize::getSize(14));

    theme.m_appBarTitleSize = AppSize::size(20);
    theme.m_fieldLabelSize = AppSize::size(14);
    theme.m_fieldRadius = AppSize::size(12);
    theme.m_fieldFill = AppColors::fieldFill();
    theme.m_fieldLabelColor = QColor::fromRgba(0xFFA4ACAD);
    theme.m_error = AppColors::error();
    theme.m_dialogBackground = white;
    theme.m_dialogRadius = AppSize::size(24);
    theme.m_dialogTitleSize = AppSize::size(18);
    theme.m_dialogContentSize = AppSize::size(14);
    return theme;
}

AppTheme AppTheme::buildDark() {
    // The stock look with nothing of the program's own: the style's standard (light) palette and
    // the default font. Only what asks AppColors changes with the stored theme.
    AppTheme theme;
    theme.m_light = false;
    theme.m_palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    theme.m_font = QApplication::font();
    // The primary colour, field fill, label colour and dialog background come from this palette
    // rather than AppColors; of the colours only the error colour comes from AppColors.
    theme.m_primary = theme.m_palette.color(QPalette::Highlight);
    theme.m_fieldFill = theme.m_palette.color(QPalette::Base);
    theme.m_fieldLabelColor = theme.m_palette.color(QPalette::PlaceholderText);
    theme.m_error = AppColors::error();
    theme.m_dialogBackground = theme.m_palette.color(QPalette::Window);
    theme.m_appBarTitleSize = AppSize::size(20);
    theme.m_fieldLabelSize = AppSize::size(14);
    theme.m_fieldRadius = AppSize::size(4);
    theme.m_dialogRadius = AppSize::size(4);
    theme.m_dialogTitleSize = AppSize::size(18);
    theme.m_dialogContentSize = AppSize::size(14);
    return theme;
}
