/*
 * Scales design-frame lengths by the ratio of the window's logical size to the 375 x 768 frame.
 * That size is fixed once, either by captureWindowSize or lazily by windowSize at the first
 * scaling. Only the test hooks overwrite or clear it. The reset hook is registered with
 * StaticState under "AppSize".
 */
#include "core/style/app_size.h"

#include "core/helper/static_state.h"

#include <QApplication>
#include <QWidget>
#include <cmath>

QSizeF AppSize::windowSize() {
    if (!s_size) {
        // Nobody announced the window: take the visible top-level window if there is one, else
        // the design frame itself.
        QSizeF found(kDesignWidth, kDesignHeight);
        if (qApp) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->isWindow()) {
                    found = widget->size();
                    break;
                }
            }
        }
        s_size = found;
    }
    return *s_size;
}

double AppSize::getWidth(double x) {
    return x * windowSize().width() / kDesignWidth;
}

double AppSize::getHeight(double x) {
    // A desktop window has no system bars covering it: the view padding is zero.
    return x * windowSize().height() / kDesignHeight;
}

double AppSize::getSize(double x) {
    const double h = getHeight(x);
    const double w = getWidth(x);
    const double smaller = h < w ? h : w;
    // The smaller scaling is truncated, not rounded. Example: on a 375 x 384 window, getSize(10)
    // has height 5 and width 10, so it gives 5.
    return std::trunc(smaller);
}

int AppSize::width(double x) {
    return qRound(getWidth(x));
}

int AppSize::height(double x) {
    return qRound(getHeight(x));
}

int AppSize::size(double x) {
    return static_cast<int>(getSize(x));
}

AppInsets AppSize::padding(const PaddingArgs& args) {
    // Example: {.all = 8, .top = 4} gives sides 8, top 8, bottom 8, while {.top = 4} gives sides
    // 0, top 4, bottom 0. The sides then scale by width, top and bottom by height.
    const double sides = args.horizontal.value_or(args.all.value_or(0));
    const double top = args.vertical.value_or(args.all.value_or(args.top.value_or(0)));
    const double bottom = args.vertical.value_or(args.all.value_or(args.bottom.value_or(0)));
    return AppInsets{getWidth(sides), getHeight(top), getWidth(sides), getHeight(bottom)};
}

AppInsets AppSize::padding() {
    return padding(PaddingArgs{});
}

AppInsets AppSize::margin() {
    return padding({.horizontal = 16});
}

void AppSize::captureWindowSize(const QSizeF& logicalSize) {
    // A size already fixed, by an earlier capture or a scaling, wins.
    if (!s_size) {
        s_size = logicalSize;
    }
}

void AppSize::setWindowSizeForTests(const QSizeF& logicalSize) {
    s_size = logicalSize;
}

void AppSize::resetForTests() {
    s_size.reset();
}

[[maybe_unused]] const bool kAppSizeResetRegistered =
    StaticState::add("AppSize", &AppSize::resetForTests);
