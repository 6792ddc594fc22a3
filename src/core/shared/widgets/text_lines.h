#pragma once

#include <QFont>
#include <QStringList>

class QPainter;
class QRectF;
class QColor;

// Word-wrapped lines of a text for a width, with an optional limit: the last allowed line either
// ends in an ellipsis or is simply cut. Shared by the widgets that wrap text and by the painted
// catalogue cards.
class TextLines {
public:
    TextLines() = delete;

    enum class Overflow { Ellipsis, Cut };

    // `maxLines` 0 means no limit.
    static QStringList layout(const QString& text, const QFont& font, double width, int maxLines,
                              Overflow overflow);

    // Draws `lines` one under the other from the top of `area`, each aligned horizontally as
    // asked and in its own direction. Returns the height used.
    static double draw(QPainter& painter, const QRectF& area, const QStringList& lines,
                       const QFont& font, const QColor& color, Qt::Alignment alignment);

    // The height that `count` lines of `font` take (one line at least).
    static double height(const QFont& font, qsizetype count);
};
