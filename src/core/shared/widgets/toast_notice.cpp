#include "core/shared/widgets/toast_notice.h"

#include "core/helper/localization.h"
#include "core/shared/widgets/elided_label.h"
#include "core/shared/widgets/toast_notice_accessible.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

QIcon closeIcon(int side, qreal ratio) {
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::white(), qMax(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap));
    const qreal a = side * 0.25;
    const qreal b = side * 0.75;
    painter.drawLine(QPointF(a, a), QPointF(b, b));
    painter.drawLine(QPointF(b, a), QPointF(a, b));
    return QIcon(pixmap);
}

// Arabic or Hebrew letters anywhere in the text.
bool hasRightToLeftLetters(const QString& text) {
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL) {
            return true;
        }
    }
    return false;
}

}  // namespace

ToastNotice::ToastNotice(const QString& message, const QColor& background, QWidget* parent)
    : QFrame((ToastNoticeAccessible::install(), parent)),
      m_background(background),
      m_label(new ElidedLabel(message, 0, this)),
      m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("toastNotice"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_label->setObjectName(QStringLiteral("toastMessage"));
    QFont font = m_label->font();
    font.setPixelSize(AppSize::size(16));
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_label->setColor(AppColors::white());
    // A message with right-to-left letters is laid out in the screen's direction, so a line that
    // starts with a Latin word ("username: ...") still reads from the start side of an Arabic
    // screen. One without any (a service's English "Unauthenticated.") keeps its own direction:
    // in the screen's it would read ".Unauthenticated".
    // Either way it starts at the screen's start side.
    const bool followsLayout = hasRightToLeftLetters(message);
    m_label->setDirectionFromLayout(followsLayout);
    if (followsLayout) {
        m_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    } else {
        m_label->setAlignment(
            Qt::AlignVCenter | Qt::AlignAbsolute |
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }

    const int iconSide = AppSize::size(18);
    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setIcon(closeIcon(iconSide, devicePixelRatioF()));
    m_close->setIconSize(QSize(iconSide, iconSide));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setAccessibleName(Localization::text(QStringLiteral("core.close")));
    m_close->setToolTip(m_close->accessibleName());
    connect(m_close, &QToolButton::clicked, this, &ToastNotice::dismiss);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSize::width(14), AppSize::height(10), AppSize::width(8),
                            AppSize::height(10));
    row->setSpacing(AppSize::width(8));
    row->addWidget(m_label, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);

    QTimer::singleShot(kLifetimeMs, this, &ToastNotice::dismiss);
}

QString ToastNotice::message() const {
    return m_label->text();
}

void ToastNotice::dismiss() {
    if (m_dismissed) {
        return;
    }
    m_dismissed = true;
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

void ToastNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = AppSize::getSize(10);
    // A soft shadow under the card keeps it readable over any screen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), radius, radius);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -3), radius, radius);
}
