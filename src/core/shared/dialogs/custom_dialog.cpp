#include "core/shared/dialogs/custom_dialog.h"

#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

CustomDialog::CustomDialog(QWidget* parent)
    : QWidget(parent),
      m_inner(new QWidget),
      m_column(new QVBoxLayout(m_inner)),
      m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("customDialog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Kept clear of the window's edges; the card is painted inside these margins.
    setContentsMargins(AppSize::width(16), AppSize::height(20), AppSize::width(16),
                       AppSize::height(20));

    m_column->setContentsMargins(AppSize::width(20), AppSize::height(32), AppSize::width(20),
                                 AppSize::height(32));
    m_column->setSpacing(0);
    m_inner->setObjectName(QStringLiteral("customDialogContent"));

    m_scroll->setWidget(m_inner);
    // setWidget() turns background filling on; the card painted below shows through instead, so
    // its rounded corners stay visible.
    m_inner->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control; the area scrolls to the focused one by itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
}

void CustomDialog::addChild(std::unique_ptr<QWidget> child, Qt::Alignment alignment) {
    m_column->addWidget(child.release(), 0, alignment);
    updateGeometry();
}

void CustomDialog::addSpacing(int height) {
    m_column->addSpacing(height);
    updateGeometry();
}

int CustomDialog::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int innerWidth = width - margins.left() - margins.right();
    const int inner = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(innerWidth)
                                                    : m_column->totalSizeHint().height();
    return inner + margins.top() + margins.bottom();
}

QSize CustomDialog::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QSize inner = m_column->totalSizeHint();
    return QSize(inner.width() + margins.left() + margins.right(),
                 inner.height() + margins.top() + margins.bottom());
}

void CustomDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dialog look comes from the light theme whatever theme is on screen.
    const AppTheme& theme = AppTheme::light();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.dialogBackground());
    const qreal radius = theme.dialogRadius();
    painter.drawRoundedRect(QRectF(contentsRect()), radius, radius);
}
