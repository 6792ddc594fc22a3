/*
 * Shows the label's text through a private QTextDocument: setText loads it as plain text, and
 * layOut() reapplies the font and QLabel-like options before each measurement or paint. sizeHint
 * measures it unwrapped, and paintEvent draws it inside the contents rect, centred vertically,
 * with TapTarget's focus ring on top.
 */
#include "core/shared/widgets/tap_label.h"

#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextFrame>

TapLabel::TapLabel(const QString& text, QWidget* parent)
    : TapTarget(parent), m_document(new QTextDocument(this)) {
    // The text is always replaced whole, so no undo history is kept.
    m_document->setUndoRedoEnabled(false);
    // This overrides the plain policy TapTarget sets; the Label control type lets the style space
    // it as a label.
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    setCursor(Qt::PointingHandCursor);
    setText(text);
}

void TapLabel::setText(const QString& text) {
    TapTarget::setText(text);
    // Clears the mnemonic that QAbstractButton::setText registers for an '&' in the text.
    setShortcut(QKeySequence());
    m_document->setPlainText(text);
    // An empty label is no Tab stop; if it held the focus, the focus moves on instead of staying
    // on nothing.
    setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (text.isEmpty() && hasFocus()) {
        focusNextChild();
    }
}

void TapLabel::activate() {
    // An empty text has nothing to tap.
    if (!text().isEmpty()) {
        TapTarget::activate();
    }
}

void TapLabel::layOut(qreal width) const {
    // The font is set only when it differs, so an unchanged font does not dirty the document's
    // layout.
    if (m_document->defaultFont() != font()) {
        m_document->setDefaultFont(font());
    }
    QTextOption option = m_document->defaultTextOption();
    option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::Alignment(Qt::TextExpandTabs));
    // ManualWrap breaks only at the text's own line separators; the width never wraps it.
    option.setWrapMode(QTextOption::ManualWrap);
    m_document->setDefaultTextOption(option);
    QTextFrameFormat frame = m_document->rootFrame()->frameFormat();
    // A zero root-frame margin makes the document size equal to the text's own.
    frame.setMargin(0);
    m_document->rootFrame()->setFrameFormat(frame);
    m_document->setTextWidth(width);
}

QSize TapLabel::sizeHint() const {
    ensurePolished();
    layOut(-1);
    const QSizeF text = m_document->size();
    const QMargins margins = contentsMargins();
    // qCeil rounds up so the text is not clipped; e.g. 80.3 by 19.6 with zero margins gives 81 by
    // 20, then no less than minimumSize().
    return QSize(qCeil(text.width()) + margins.left() + margins.right(),
                 qCeil(text.height()) + margins.top() + margins.bottom())
        .expandedTo(minimumSize());
}

QSize TapLabel::minimumSizeHint() const {
    // One line that never wraps: no smaller than all of it.
    return sizeHint();
}

void TapLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    layOut(area.width());
    // Centred across on whole pixels, as QLabel places it.
    const qreal height = m_document->documentLayout()->documentSize().height();
    // E.g. area height 40 and text height 19 give an offset of 10.5, and toAlignedRect rounds
    // outward to whole pixels; qMax keeps a taller text from starting above the area.
    const QRect box = QRectF(area.x(), area.y() + qMax((area.height() - height) / 2, qreal(0)),
                             area.width(), area.height())
                          .toAlignedRect();
    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    // The document draws with the Text colour, so an enabled label copies its foreground role into
    // it; a disabled one keeps the palette's own Text.
    if (foregroundRole() != QPalette::Text && isEnabled()) {
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    }
    // Saved and restored so that the translation and clip do not affect the focus ring, which is
    // drawn last in widget coordinates.
    painter.save();
    painter.translate(box.topLeft());
    painter.setClipRect(box.translated(-box.x(), -box.y()));
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
    paintFocusRing(painter, AppSize::getSize(6), AppColors::primary());
}
