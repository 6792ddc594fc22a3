#include "features/home/presentation/widgets/profile_row.h"

#include "core/shared/widgets/custom_icon.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/presentation/widgets/profile_row_accessible.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

ProfileRow::ProfileRow(const QString& icon, const QString& label, QWidget* parent)
    // The factory first, before anything may make Qt look up (and cache) the interface.
    : QAbstractButton((ProfileRowAccessible::install(), parent)),
      m_icon(new CustomIcon(icon, AppSize::getSize(26), AppSize::getSize(26), std::nullopt, false,
                            this)),
      m_label(new QLabel(label, this)) {
    setObjectName(QStringLiteral("profileRow"));
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The children only draw; every tap lands on the row itself.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setObjectName(QStringLiteral("profileRowLabel"));
    m_label->setWordWrap(true);
    m_label->setFont(AppTheme::font(AppSize::getSize(18), QFont::Bold));
    // A button hands its children its own role (ButtonText, white in the light theme).
    m_label->setForegroundRole(QPalette::WindowText);
    QPalette ink = m_label->palette();
    ink.setColor(QPalette::WindowText, AppColors::typographySubtitle());
    m_label->setPalette(ink);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 14}).toMargins());
    row->setSpacing(AppSize::width(12));
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1);
}

void ProfileRow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ProfileRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = AppSize::getSize(12);
    // A wider line in the primary colour shows where the keyboard focus is.
    const bool focused = hasFocus();
    QColor line = AppColors::typographySubtitle();
    line.setAlphaF(isDown() ? 0.6 : 0.35);
    const qreal width = focused ? 2 : 1;
    painter.setPen(QPen(focused ? AppColors::primary() : line, width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}
