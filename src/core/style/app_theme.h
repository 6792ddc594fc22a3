#pragma once

#include "core/style/theme_mode.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <optional>

class QWidget;

// The two looks as Qt sees them: a palette, the application font, and the few component values
// that the kit paints itself (title bar, text fields, dialogs). Each theme is built at its first
// use and kept: its sizes and its primary colour stay what they were then.
class AppTheme {
public:
    static const AppTheme& light();
    static const AppTheme& dark();

    // The theme family every text is set in; substituted when the font is missing.
    static QString fontFamily() { return QStringLiteral("El_Messiri"); }
    // Loads the bundled font files, if any, and maps the family name to what is installed.
    static void loadFonts();
    // A font of the theme family at a pixel size and weight.
    static QFont font(double pixelSize, int weight = QFont::Normal);

    // The theme for a mode; with no mode the operating system's light or dark preference decides.
    static const AppTheme& forMode(std::optional<ThemeMode> mode);
    static bool systemPrefersDark();

    // Installs the palette and font application-wide and on `root`.
    void apply(QWidget* root) const;

    bool isLight() const { return m_light; }
    QPalette palette() const { return m_palette; }
    QFont baseFont() const { return m_font; }
    QColor primary() const { return m_primary; }

    int appBarTitleSize() const { return m_appBarTitleSize; }
    int fieldLabelSize() const { return m_fieldLabelSize; }
    int fieldRadius() const { return m_fieldRadius; }
    QColor fieldFill() const { return m_fieldFill; }
    QColor fieldLabelColor() const { return m_fieldLabelColor; }
    QColor errorColor() const { return m_error; }
    QColor dialogBackground() const { return m_dialogBackground; }
    int dialogRadius() const { return m_dialogRadius; }
    int dialogTitleSize() const { return m_dialogTitleSize; }
    int dialogContentSize() const { return m_dialogContentSize; }

private:
    AppTheme() = default;
    static AppTheme buildLight();
    static AppTheme buildDark();

    bool m_light = true;
    QPalette m_palette;
    QFont m_font;
    QColor m_primary;
    int m_appBarTitleSize = 20;
    int m_fieldLabelSize = 14;
    int m_fieldRadius = 12;
    QColor m_fieldFill;
    QColor m_fieldLabelColor;
    QColor m_error;
    QColor m_dialogBackground;
    int m_dialogRadius = 24;
    int m_dialogTitleSize = 18;
    int m_dialogContentSize = 14;
};
