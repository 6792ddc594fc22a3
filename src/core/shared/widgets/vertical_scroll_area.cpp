#include "core/shared/widgets/vertical_scroll_area.h"

VerticalScrollArea::VerticalScrollArea(std::unique_ptr<QWidget> content, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content.release());
    // Not a Tab stop of its own: it would take the focus and show nothing. It still scrolls to
    // the control that gets the focus, and with the wheel.
    setFocusPolicy(Qt::NoFocus);
}
