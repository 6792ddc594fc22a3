/*
 * Lays out a back button and a label holding a cut copy of the full title, right to left, with at
 * most one extra action appended later. The bar watches the back button and the action through its
 * event filter: focus entering or leaving either emits focusHeld, and for the back button it also
 * records whether a ring should show, which paintEvent draws over the button in the bar's own
 * coordinates. The title is cut again on construction, on every resize and when the action is
 * added, because its room depends on all three.
 */
#include "features/home/presentation/widgets/video_app_bar.h"

#include "core/helper/localization.h"
#include "core/shared/widgets/focus_ring.h"
#include "features/home/presentation/widgets/player_icons.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

VideoAppBar::VideoAppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      m_fullTitle(title),
      m_back(new QToolButton(this)),
      m_title(new QLabel(this)) {
    setObjectName(QStringLiteral("videoAppBar"));
    // Right to left puts the back button at the right edge with the title after it.
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);

    m_back->setObjectName(QStringLiteral("videoAppBarBack"));
    m_back->setIcon(
        PlayerIcons::icon(PlayerIcons::Kind::BackArrow, 24, Qt::white, devicePixelRatioF()));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    // A Tab stop, so the keyboard has a way back in this layout too; the screen slides the bar in
    // while the focus is here.
    m_back->setFocusPolicy(Qt::TabFocus);
    // The filter gives the bar the button's focus and key events, so the bar can draw its ring and
    // signal focus.
    m_back->installEventFilter(this);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedSize(48, 48);
    m_back->setToolTip(Localization::text(QStringLiteral("video.back")));
    m_back->setAccessibleName(m_back->toolTip());
    connect(m_back, &QToolButton::clicked, this, &VideoAppBar::backRequested);

    // A fixed size: this bar does not follow the design-frame scaling.
    m_title->setObjectName(QStringLiteral("videoAppBarTitle"));
    QFont font = m_title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    QPalette ink = m_title->palette();
    ink.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(ink);
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    m_title->setMinimumWidth(0);
    // Ignored width with no minimum lets the layout squeeze the label below its text's width;
    // elideTitle then fits the text itself.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Read whole, whatever the cut the bar's width forces on the drawn line.
    m_title->setAccessibleName(m_fullTitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 16, 0);
    row->setSpacing(4);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    elideTitle();
}

void VideoAppBar::setAction(QWidget* action) {
    // The first non-null action is kept; any later call, or a null one, is ignored.
    if (m_action != nullptr || action == nullptr) {
        return;
    }
    m_action = action;
    action->setParent(this);
    action->installEventFilter(this);
    layout()->addWidget(action);
    elideTitle();
}

QString VideoAppBar::shownTitle() const {
    return m_title->text();
}

void VideoAppBar::resizeEvent(QResizeEvent*) {
    elideTitle();
}

void VideoAppBar::elideTitle() {
    // The 24 is the margins 4 and 16 plus the 4 spacing after back; an action adds its width and
    // one more spacing. Bar 400 wide, back 48, action hint 40: room is 400 - 48 - 44 - 24 = 284.
    const int actionWidth = m_action != nullptr ? m_action->sizeHint().width() + 4 : 0;
    const int room = qMax(0, width() - m_back->width() - actionWidth - 24);
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room));
}

bool VideoAppBar::backShowsFocusRing() const {
    return m_backRing && m_back->hasFocus();
}

bool VideoAppBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_back) {
        if (event->type() == QEvent::FocusIn) {
            // The ring flag follows the focus reason; the bar repaints because the ring is drawn
            // by the bar, not the button.
            m_backRing = FocusRing::fromKeyboard(static_cast<QFocusEvent*>(event)->reason());
            update();
            Q_EMIT focusHeld(true);
        } else if (event->type() == QEvent::FocusOut) {
            m_backRing = false;
            update();
            Q_EMIT focusHeld(false);
        } else if (event->type() == QEvent::KeyPress) {
            // Return and Enter act like Space, as on the other back control.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT backRequested();
                // Consumed here, so the button never sees Return or Enter.
                return true;
            }
        }
    }
    // The null check keeps a bar without an action from matching on a null pointer.
    if (watched == m_action && m_action != nullptr) {
        // The bar stays in while the focus is anywhere in it.
        if (event->type() == QEvent::FocusIn) {
            Q_EMIT focusHeld(true);
        } else if (event->type() == QEvent::FocusOut) {
            Q_EMIT focusHeld(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VideoAppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black at alpha 180 at the top fading to clear at the bottom.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 180));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), shade);
    if (backShowsFocusRing()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The button's geometry is in bar coordinates; a 48-wide button gets radius 24, a full
        // circle.
        FocusRing::paint(painter, QRectF(m_back->geometry()), m_back->width() / 2.0, Qt::white);
    }
}
