/*
 * Draws text wrapped to a line limit, with an ellipsis when it overflows, and sizes itself from
 * that same layout. Every path to the lines goes through layoutLines, which hands the text, font,
 * line limit and direction to TextLines::layout. heightForWidth and sizeHint measure with it, and
 * paintEvent draws its lines for the current width through TextLines::draw. Setters store their
 * value and ask for a repaint; setText also calls updateGeometry, because a new text can change
 * the line count and so the height.
 */
#include "core/shared/widgets/elided_label.h"

#include "core/shared/widgets/text_lines.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(maxLines) {
    // Spaces around a text are for the eye; a screen reader would read them as a pause.
    setAccessibleName(text.trimmed());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text.trimmed());
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void ElidedLabel::setDirectionFromLayout(bool fromLayout) {
    m_directionFromLayout = fromLayout;
    update();
}

Qt::LayoutDirection ElidedLabel::textDirection() const {
    // Auto lets the text's own characters decide the direction; with fromLayout set, the widget's
    // layout direction is forced instead.
    return m_directionFromLayout ? layoutDirection() : Qt::LayoutDirectionAuto;
}

QStringList ElidedLabel::layoutLines(int width) const {
    return TextLines::layout(m_text, font(), width, m_maxLines, TextLines::Overflow::Ellipsis,
                             textDirection());
}

QStringList ElidedLabel::shownLines() const {
    return layoutLines(width());
}

int ElidedLabel::heightForWidth(int width) const {
    // An empty text still counts as one line, so the label never asks for zero height; three lines
    // at a 20 px line spacing give 60.
    const int count = qMax(1, static_cast<int>(layoutLines(width).size()));
    return count * fontMetrics().lineSpacing();
}

QSize ElidedLabel::sizeHint() const {
    // The natural width is capped at forty average characters, so a long text wraps instead of
    // asking for a very wide box, and the height then follows from that width.
    const int width =
        qMin(fontMetrics().horizontalAdvance(m_text), fontMetrics().averageCharWidth() * 40);
    return QSize(width, heightForWidth(width));
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(fontMetrics().averageCharWidth() * 4, fontMetrics().lineSpacing());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QStringList lines = shownLines();
    const int lineHeight = fontMetrics().lineSpacing();
    int top = 0;
    const int total = static_cast<int>(lines.size()) * lineHeight;
    // Without AlignVCenter the lines start at the top; with it, 40 px of lines in a 100 px widget
    // start at (100 - 40) / 2 = 30.
    if (m_alignment & Qt::AlignVCenter) {
        top = (height() - total) / 2;
    }
    TextLines::draw(painter, QRectF(0, top, width(), total), lines, font(),
                    palette().color(QPalette::WindowText), m_alignment, textDirection());
}
