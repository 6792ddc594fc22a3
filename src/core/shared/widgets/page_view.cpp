/*
 * Lays pages side by side, each as large as the view, offset by the controller's position, and
 * re-lays them on every positionChanged and resize. A left-button drag moves the position directly
 * through jumpTo; release lets animateToPage settle on a page.
 */
#include "core/shared/widgets/page_view.h"

#include "core/shared/widgets/page_controller.h"

#include <QMouseEvent>
#include <cmath>

PageView::PageView(PageController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("pageView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(controller, &PageController::positionChanged, this, &PageView::place);
}

void PageView::addPage(std::unique_ptr<QWidget> page) {
    page->setParent(this);
    // Only raw pointers are kept; the pages are owned through their Qt parent, this view.
    m_pages.push_back(page.release());
    m_pages.back()->show();
    place();
}

QWidget* PageView::pageAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[index] : nullptr;
}

double PageView::direction() const {
    return layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
}

void PageView::place() {
    // The controller is a QPointer: once it is destroyed, placing and dragging stop.
    if (!m_controller) {
        return;
    }
    const double position = m_controller->position();
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        // With width 400 and position 0.25, page 1 sits at (1 - 0.25) * 400 = 300; in
        // right-to-left it sits at -300, so the next page is to the left.
        const double offset = (i - position) * width() * direction();
        m_pages[i]->setGeometry(static_cast<int>(std::lround(offset)), 0, width(), height());
        // Pages wholly out of view are not painted.
        m_pages[i]->setVisible(std::abs(i - position) < 1.0);
    }
}

void PageView::resizeEvent(QResizeEvent*) {
    place();
}

void PageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_controller) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_controller->position();
    event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    // The width check keeps the division below from dividing by zero.
    if (!m_dragging || width() <= 0) {
        return;
    }
    const double moved = (event->position().x() - m_dragStartX) / width();
    // Dragging right in left-to-right lowers the position: 100 pixels on a 400-pixel view from 1.0
    // gives 0.75.
    m_controller->jumpTo(m_dragStartPosition - moved * direction());
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || width() <= 0) {
        return;
    }
    m_dragging = false;
    const double moved = (event->position().x() - m_dragStartX) / width();
    // The sign is flipped so delta is positive toward the next page in either layout direction.
    const double delta = -moved * direction();
    const int from = static_cast<int>(std::lround(m_dragStartPosition));
    // A fifth of a page is enough to mean the neighbouring page.
    int target = from;
    // From page 1 a delta of 0.3 targets page 2; a target past either end is clamped by
    // animateToPage.
    if (delta > 0.2) {
        target = from + 1;
    } else if (delta < -0.2) {
        target = from - 1;
    }
    m_controller->animateToPage(target, kSettleMs, QEasingCurve::OutCubic);
}
