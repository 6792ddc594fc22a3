/*
 * Resolves the theme-dependent colours: each accessor hands its light and dark values to pick,
 * which calls isDark on every read, so a change to the stored theme shows at the next call.
 * buttonPrimary returns one value whatever the stored theme is.
 */
#include "core/style/app_colors.h"

#include "core/network/local/cache/cache_helper.h"

bool AppColors::isDark() {
    // Before the store is open (or in a test without one) nothing is stored: the light look.
    if (!CacheHelper::sharedPreferences()) {
        return false;
    }
    return CacheHelper::getText(QStringLiteral("theme")) == QStringLiteral("dark");
}

// QColor::fromRgba keeps the alpha byte of whichever value is chosen.
QColor AppColors::pick(QRgb light, QRgb dark) {
    return QColor::fromRgba(isDark() ? dark : light);
}

QColor AppColors::primary() {
    return pick(0xFF2E3192, 0xFFC79C6B);
}

QColor AppColors::buttonPrimary() {
    return QColor::fromRgba(0xFF2E3192);
}

QColor AppColors::buttonLabel() {
    return pick(0xFFFFFFFF, 0xFFE3E3E3);
}

QColor AppColors::inputPlaceholder() {
    return pick(0xFF656565, 0xFFB3BAC6);
}

QColor AppColors::typographyHeading() {
    return pick(0xFF100B0B, 0xFFF6F6F6);
}

QColor AppColors::typographySubtitle() {
    return pick(0xFF656565, 0xFFC5C7C5);
}

QColor AppColors::iconPrimary() {
    return pick(0xFF17263C, 0xFFD6D9E1);
}
