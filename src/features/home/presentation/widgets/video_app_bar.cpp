#include "features/home/presentation/widgets/video_app_bar.h"

#include "core/helper/localization.h"
#include "features/home/presentation/widgets/player_icons.h"

#include <QHBoxLayout>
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
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);

    m_back->setObjectName(QStringLiteral("videoAppBarBack"));
    m_back->setIcon(
        PlayerIcons::icon(PlayerIcons::Kind::BackArrow, 24, Qt::white, devicePixelRatioF()));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setFocusPolicy(Qt::NoFocus);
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
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 16, 0);
    row->setSpacing(4);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    elideTitle();
}

QString VideoAppBar::shownTitle() const {
    return m_title->text();
}

void VideoAppBar::resizeEvent(QResizeEvent*) {
    elideTitle();
}

void VideoAppBar::elideTitle() {
    const int room = qMax(0, width() - m_back->width() - 24);
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room));
}

void VideoAppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 180));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), shade);
}
