#include "core/shared/widgets/vertical_scroll_area.h"

VerticalScrollArea::VerticalScrollArea(std::unique_ptr<QWidget> content, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content.release());
}
