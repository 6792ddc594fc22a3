#pragma once

#include <QFont>
#include <QStringList>

class QPainter;
class QRectF;
class QColor;

// Wrapped lines of a text for a width, with an optional limit: the last allowed line either ends
// in an ellipsis or is simply cut. A word too wide for a line by itself is broken inside. Lines
// are laid out in the given direction: the screen's for captions and notices, so that one that
// starts with a Latin name lines up like the rest of the screen; Qt::LayoutDirectionAuto takes
// each text's own direction (fixed texts in one language). Shared by the widgets that wrap text
// and by the painted catalogue cards.
class TextLines {
public:
    TextLines() = delete;

    enum class Overflow { Ellipsis, Cut };

    // `maxLines` 0 means no limit. A line break ("\n") in `text` starts a new line.
    static QStringList layout(const QString& text, const QFont& font, double width, int maxLines,
                              Overflow overflow, Qt::LayoutDirection direction);

    // Draws `lines` one under the other from the top of `area`, each aligned horizontally as
    // asked (leading and trailing follow `direction`). Returns the height used.
    static double draw(QPainter& painter, const QRectF& area, const QStringList& lines,
                       const QFont& font, const QColor& color, Qt::Alignment alignment,
                       Qt::LayoutDirection direction);

    // The height that `count` lines of `font` take (one line at least).
    static double height(const QFont& font, qsizetype count);
};
