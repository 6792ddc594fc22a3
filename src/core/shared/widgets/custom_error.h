#pragma once

#include "core/shared/widgets/tap_target.h"

// The panel shown when a fetch failed. The whole panel is one tap target: a tap anywhere on it,
// the reload chip included, asks to reload. It is also one keyboard stop (the chip shows the
// focus) and a button named by the reload text to assistive technology.
class ReloadChip;

class CustomError : public TapTarget {
    Q_OBJECT

public:
    explicit CustomError(QWidget* parent = nullptr);

Q_SIGNALS:
    // Every tap.
    void reloadRequested();

protected:
    void focusRingChanged() override;

private:
    ReloadChip* m_chip;
};
