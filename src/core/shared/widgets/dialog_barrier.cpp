/*
 * Owns a dialog's content as a child and paints the barrier colour over its own area. It centres
 * the content on every resize and layout request, and accepts mouse presses, releases and
 * double-clicks so none reach the widgets underneath. It keeps Tab and Backtab cycling among the
 * content's focusable controls.
 */
#include "core/shared/widgets/dialog_barrier.h"

#include "core/style/app_colors.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

DialogBarrier::DialogBarrier(std::unique_ptr<QWidget> content, QWidget* parent)
    : QWidget(parent), m_content(content.release()) {
    setObjectName(QStringLiteral("dialogBarrier"));
    m_content->setParent(this);
    m_content->show();
}

void DialogBarrier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::barrier());
}

void DialogBarrier::resizeEvent(QResizeEvent*) {
    placeContent();
}

bool DialogBarrier::event(QEvent* event) {
    // The content may grow or shrink (for example when a text changes); keep it centred.
    if (event->type() == QEvent::LayoutRequest) {
        placeContent();
    }
    return QWidget::event(event);
}

void DialogBarrier::placeContent() {
    const QSizePolicy policy = m_content->sizePolicy();
    const QSize hint = m_content->sizeHint();
    const bool expands = policy.horizontalPolicy() & QSizePolicy::ExpandFlag;
    // Horizontally expanding content takes the full width. Otherwise the hint is capped by the
    // barrier width: a hint of 300 in a 400-wide barrier gives width 300 at x = 50.
    const int width = expands ? this->width() : qMin(hint.width(), this->width());
    // Height-for-width content gets its height from the chosen width. Either way the height is
    // capped by the barrier's height.
    int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : hint.height();
    height = qMin(height, this->height());
    m_content->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width,
                           height);
}

void DialogBarrier::mousePressEvent(QMouseEvent* event) {
    // Accepting the press stops it from reaching the parent.
    event->accept();
}

void DialogBarrier::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void DialogBarrier::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

bool DialogBarrier::focusNextPrevChild(bool next) {
    // Tab past the dialog's last control comes back to its first, never to the screen underneath.
    QWidget* start = QApplication::focusWidget();
    // If focus is outside the barrier, the search starts from the content itself.
    if (start == nullptr || !isAncestorOf(start)) {
        start = m_content;
    }
    QWidget* candidate = start;
    // The focus chain is a ring over the whole window; one lap is enough.
    for (int steps = 0; steps < 10000; ++steps) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == start) {
            break;
        }
        // Only controls inside the content that take Tab focus and are visible and enabled
        // qualify.
        if (m_content->isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus) &&
            candidate->isVisible() && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Returning true even when nothing qualified keeps Qt from moving focus out of the dialog.
    return true;
}
