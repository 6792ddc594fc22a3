#include "core/shared/widgets/text_lines.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

QStringList TextLines::layout(const QString& text, const QFont& font, double width, int maxLines,
                              Overflow overflow) {
    QStringList lines;
    if (width <= 0 || text.isEmpty()) {
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (overflow == Overflow::Ellipsis && lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut with an ellipsis.
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        if (lines.size() == maxLines) {
            break;
        }
    }
    layout.endLayout();
    return lines;
}

double TextLines::draw(QPainter& painter, const QRectF& area, const QStringList& lines,
                       const QFont& font, const QColor& color, Qt::Alignment alignment) {
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    double top = area.top();
    for (const QString& line : lines) {
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(QRectF(area.left(), top, area.width(), lineHeight), line, option);
        top += lineHeight;
    }
    painter.restore();
    return top - area.top();
}

double TextLines::height(const QFont& font, qsizetype count) {
    return static_cast<double>(qMax<qsizetype>(1, count)) * QFontMetricsF(font).lineSpacing();
}
