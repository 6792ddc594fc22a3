#pragma once

#include <QMargins>

// Directional insets in logical units. Start and end follow the reading direction; AppSize only
// ever makes them equal, so turning them into Qt margins needs no mirroring.
struct AppInsets {
    double start = 0;
    double top = 0;
    double end = 0;
    double bottom = 0;

    QMargins toMargins() const {
        return QMargins(qRound(start), qRound(top), qRound(end), qRound(bottom));
    }
};
