/*
 * Builds the home screen's header, a painted initials tile beside an elided two-line greeting in
 * one horizontal row, with the whole header acting as one TapTarget. The constructor derives the
 * initials once from the name and stores them and the greeting text, so initials() and greeting()
 * return stored values while drawnInitials() reads the tile's text back. The header paints only
 * its focus ring; the tile paints its own background.
 */
#include "features/home/presentation/widgets/home_header.h"

#include "core/helper/app_helper.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/elided_label.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The initials' tile, painted as a rounded grey square.
class InitialsTile : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            const qreal radius = AppSize::getSize(12);
            shape.addRoundedRect(QRectF(rect()), radius, radius);
            painter.fillPath(shape, AppColors::skeletonBase());
        }
        // The label's text is drawn last, on top of the filled square.
        QLabel::paintEvent(event);
    }
};

}  // namespace

HomeHeader::HomeHeader(const QString& name, QWidget* parent)
    : TapTarget(parent),
      m_initials(new InitialsTile(this)),
      m_greeting(new ElidedLabel(QString(), 0, this)),
      m_initialsText(AppHelper::getInitialsFromName(name)) {
    setObjectName(QStringLiteral("homeHeader"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    const QFont font = AppTheme::font(AppSize::getSize(16), QFont::Medium);
    const int side = AppSize::size(48);
    m_initials->setObjectName(QStringLiteral("homeInitials"));
    // The tile shows the letters separated, while its accessible name keeps the initials
    // unseparated.
    m_initials->setText(AppHelper::separateLetters(m_initialsText));
    m_initials->setAccessibleName(m_initialsText);
    m_initials->setFixedSize(side, side);
    m_initials->setAlignment(Qt::AlignCenter);
    m_initials->setFont(font);

    // The greeting, a space, a line break and then the name, laid out in the screen's direction
    // even when the name starts with Latin letters.
    m_greeting->setObjectName(QStringLiteral("homeGreeting"));
    m_text = Localization::text(QStringLiteral("welcome")) + QStringLiteral(" \n") + name;
    m_greeting->setText(m_text);
    m_greeting->setFont(font);
    m_greeting->setDirectionFromLayout(true);
    m_greeting->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Ignored horizontally, so the greeting's text width never sets the header's width; it gets
    // whatever the row leaves after the tile.
    m_greeting->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, Qt::black);
    m_initials->setPalette(ink);
    m_greeting->setColor(Qt::black);

    // Named by what it opens, then by what it shows.
    setAccessibleName(
        Localization::text(QStringLiteral("core.list_join"))
            .arg(Localization::text(QStringLiteral("home.open_profile")), m_text.simplified()));
    setAccessibleDescription(Localization::text(QStringLiteral("welcome")));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 12}).toMargins());
    row->setSpacing(AppSize::width(12));
    row->addWidget(m_initials, 0, Qt::AlignVCenter);
    // Stretch 1 gives the greeting all the width the fixed-size tile leaves.
    row->addWidget(m_greeting, 1);
}

QString HomeHeader::drawnInitials() const {
    return m_initials->text();
}

QString HomeHeader::greeting() const {
    return m_text;
}

void HomeHeader::paintEvent(QPaintEvent*) {
    if (!showsFocusRing()) {
        return;
    }
    // The keyboard's place: a thin ring around the header.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At least 2 px however small the scaled size is; the rectangle is inset by the ring's width
    // so the stroke, centred on the outline, stays inside the widget.
    const double ring = qMax(2.0, AppSize::getSize(2));
    painter.setPen(QPen(AppColors::primary(), ring));
    const qreal radius = AppSize::getSize(12);
    painter.drawRoundedRect(QRectF(rect()).adjusted(ring, ring, -ring, -ring), radius, radius);
}
