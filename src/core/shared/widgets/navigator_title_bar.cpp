#include "core/shared/widgets/navigator_title_bar.h"

#include "core/helper/localization.h"
#include "core/shared/widgets/focus_ring.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// A chevron pointing to the start of the line: left in left-to-right, right in right-to-left.
QIcon backIcon(int side, Qt::LayoutDirection direction, qreal ratio) {
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(AppColors::appBarForeground(), qMax(2.0, side / 12.0), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    const qreal s = side;
    QPainterPath chevron;
    if (direction == Qt::RightToLeft) {
        chevron.moveTo(s * 0.38, s * 0.2);
        chevron.lineTo(s * 0.68, s * 0.5);
        chevron.lineTo(s * 0.38, s * 0.8);
    } else {
        chevron.moveTo(s * 0.62, s * 0.2);
        chevron.lineTo(s * 0.32, s * 0.5);
        chevron.lineTo(s * 0.62, s * 0.8);
    }
    painter.drawPath(chevron);
    return QIcon(pixmap);
}

}  // namespace

NavigatorTitleBar::NavigatorTitleBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_back(new QToolButton(this)), m_title(new QLabel(title, this)) {
    setObjectName(QStringLiteral("navigatorTitleBar"));
    setFixedHeight(AppSize::height(56));

    const int iconSide = AppSize::size(24);
    m_back->setObjectName(QStringLiteral("navigatorBack"));
    m_back->setIcon(backIcon(iconSide, layoutDirection(), devicePixelRatioF()));
    m_back->setIconSize(QSize(iconSide, iconSide));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    // A Tab stop, not a click one: a click goes back at once anyway.
    m_back->setFocusPolicy(Qt::TabFocus);
    m_back->installEventFilter(this);
    m_back->setFixedSize(AppSize::height(48), AppSize::height(48));
    const QString back = Localization::text(QStringLiteral("core.back"));
    m_back->setToolTip(back);
    m_back->setAccessibleName(back);
    connect(m_back, &QToolButton::clicked, this, &NavigatorTitleBar::backRequested);

    QFont font = m_title->font();
    font.setPixelSize(AppSize::size(20));
    font.setWeight(QFont::Bold);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, AppColors::appBarForeground());
    m_title->setPalette(palette);
    m_title->setObjectName(QStringLiteral("navigatorTitle"));
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSize::width(4), 0, AppSize::width(16), 0);
    row->setSpacing(0);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
}

void NavigatorTitleBar::setTitleCentred(bool centred) {
    m_title->setAlignment(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeading));
    // A long title (a record's name) must not push the back control out of the window; it is cut
    // at the bar's edges instead, and shown whole as a tool tip.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setToolTip(m_title->text());
    // Centred on the bar, not on the room the back control leaves: a spacer as wide as the back
    // control balances the row.
    if (centred && m_balance == nullptr) {
        m_balance = new QWidget(this);
        m_balance->setFixedSize(m_back->size());
        layout()->addWidget(m_balance);
    }
}

bool NavigatorTitleBar::backShowsFocusRing() const {
    return m_backRing && m_back->hasFocus();
}

bool NavigatorTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_back) {
        if (event->type() == QEvent::FocusIn) {
            m_backRing = FocusRing::fromKeyboard(static_cast<QFocusEvent*>(event)->reason());
            update();
        } else if (event->type() == QEvent::FocusOut) {
            m_backRing = false;
            update();
        } else if (event->type() == QEvent::Hide || event->type() == QEvent::Show) {
            // Under a covered screen the control is out of reach: screen readers must not offer
            // it as a place for the focus.
            m_back->setFocusPolicy(event->type() == QEvent::Show ? Qt::TabFocus : Qt::NoFocus);
        } else if (event->type() == QEvent::KeyPress) {
            // Return and Enter act like Space, as on the kit's other controls.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT backRequested();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NavigatorTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::white());
    // Drawn around the back control, which itself draws nothing without the pointer over it.
    if (backShowsFocusRing()) {
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, QRectF(m_back->geometry()), m_back->width() / 2.0,
                         AppColors::primary());
    }
}
