#pragma once

#include "core/shared/widgets/tap_target.h"

class QTextDocument;

// A line of plain text that acts on a tap, laid out, drawn and measured as a focusable QLabel
// does (no button chrome). While it has a text it is also a keyboard stop and a button named by
// its text to assistive technology; an empty one is no keyboard stop and a tap on it does
// nothing.
class TapLabel : public TapTarget {
    Q_OBJECT

public:
    explicit TapLabel(const QString& text, QWidget* parent = nullptr);

    // Hides QAbstractButton::setText: an '&' is shown, not made a shortcut, and the keyboard
    // stop follows the text.
    void setText(const QString& text);

    void activate() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out `width` wide (-1: as wide as it is), with QLabel's defaults: at the
    // start of the line in the text's own direction, centred across, never wrapped.
    void layOut(qreal width) const;

    QTextDocument* m_document;
};
