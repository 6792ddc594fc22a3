#pragma once

#include "core/shared/widgets/tap_target.h"

// The chip over a lesson's video that offers to go back to where the student stopped
// ("Continue from 7:40"). Drawn like the kit's button, in the program's language (right to left
// in Arabic, the clock left to right within it), named by its text for assistive technology, and
// announced when it appears. A Tab stop that never takes the focus by appearing.
class ResumeChip : public TapTarget {
    Q_OBJECT

public:
    explicit ResumeChip(QWidget* parent = nullptr);

    // Shows the chip with this text and announces it; the focus stays where it is.
    void offer(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int padding() const;
};
