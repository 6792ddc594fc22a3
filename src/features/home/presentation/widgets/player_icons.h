#pragma once

#include <QColor>
#include <QIcon>

// The player's control icons, drawn as shapes in one colour so that they stay sharp at any size
// and need no picture files.
class PlayerIcons {
public:
    PlayerIcons() = delete;

    enum class Kind {
        Play,
        Pause,
        Previous,
        Next,
        VolumeHigh,
        VolumeLow,
        VolumeMuted,
        FullScreen,
        ExitFullScreen,
        // An arrow pointing right: back, in the wide layout's bar, which is right to left.
        BackArrow,
    };

    static QIcon icon(Kind kind, int side, const QColor& color, qreal pixelRatio);
};
