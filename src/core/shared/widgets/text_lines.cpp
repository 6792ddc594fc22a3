/*
 * Breaks a text into display lines with QTextLayout and returns them as plain strings, so callers
 * can size them with height() and paint them later with draw() without keeping the layout.
 * layout() puts zero-width joiners on both sides of a break inside an Arabic word. In Ellipsis
 * mode it folds the remaining text into one elided last line. draw() paints each string in its own
 * rectangle, one line spacing below the last.
 */
#include "core/shared/widgets/text_lines.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

// U+200D zero width joiner: shaping joins letters across it, so a letter beside a break keeps its
// joined form.
constexpr QChar kJoiner(0x200D);

bool isArabicLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Arabic;
}

// Auto: the direction of the text's first strong letter.
Qt::LayoutDirection resolved(Qt::LayoutDirection direction, const QString& text) {
    if (direction != Qt::LayoutDirectionAuto) {
        return direction;
    }
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QTextOption optionFor(Qt::LayoutDirection direction) {
    QTextOption option;
    // This breaks inside a word only when that word alone is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

}  // namespace

QStringList TextLines::layout(const QString& text, const QFont& font, double width, int maxLines,
                              Overflow overflow, Qt::LayoutDirection direction) {
    QStringList lines;
    // A width of zero or less, or an empty text, gives no lines whatever maxLines is.
    if (width <= 0 || text.isEmpty()) {
        return lines;
    }
    // QTextLayout breaks lines only at the Unicode line separator.
    QString source = text;
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, font);
    layout.setTextOption(optionFor(resolved(direction, text)));
    layout.beginLayout();
    // Set when the previous line ended inside an Arabic word: the letters on both sides of the
    // break keep their joined forms, as a word broken across lines is written.
    bool continuesWord = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const qsizetype start = line.textStart();
        // With maxLines 3, the third line (when two are already stored) takes the rest; with
        // maxLines 0, maxLines - 1 is -1, which the count never equals, so there is no limit.
        if (overflow == Overflow::Ellipsis && lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut with an ellipsis.
            QString rest = source.mid(start);
            // Line separators become spaces, and simplified() collapses the runs, so the remainder
            // reads as one line; elidedText returns it whole if it fits.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            if (continuesWord) {
                rest.prepend(kJoiner);
            }
            lines << QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        const qsizetype end = start + line.textLength();
        // trimmed() drops the break's leading and trailing whitespace, line separators included.
        QString shown = source.mid(start, line.textLength()).trimmed();
        if (continuesWord) {
            shown.prepend(kJoiner);
        }
        // The end > 0 and end < size checks keep at() in range; a break between two Arabic letters
        // sets the flag, so this line ends with a joiner and the next begins with one.
        continuesWord = end > 0 && end < source.size() && isArabicLetter(source.at(end - 1)) &&
                        isArabicLetter(source.at(end));
        if (continuesWord) {
            shown.append(kJoiner);
        }
        lines << shown;
        if (lines.size() == maxLines) {
            break;
        }
    }
    layout.endLayout();
    return lines;
}

double TextLines::draw(QPainter& painter, const QRectF& area, const QStringList& lines,
                       const QFont& font, const QColor& color, Qt::Alignment alignment,
                       Qt::LayoutDirection direction) {
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    // This is the same spacing height() uses, so for a non-empty list the returned height equals
    // height(font, lines.size()); an empty list returns 0.
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    double top = area.top();
    for (const QString& line : lines) {
        // Only the horizontal bits are kept; each rectangle is exactly one line tall.
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        // With Auto, each line takes the direction of its own first strong letter.
        option.setTextDirection(resolved(direction, line));
        painter.drawText(QRectF(area.left(), top, area.width(), lineHeight), line, option);
        top += lineHeight;
    }
    painter.restore();
    return top - area.top();
}

double TextLines::height(const QFont& font, qsizetype count) {
    // A count of zero or less still gives one line; e.g. count 3 with spacing 20 gives 60.
    return static_cast<double>(qMax<qsizetype>(1, count)) * QFontMetricsF(font).lineSpacing();
}
