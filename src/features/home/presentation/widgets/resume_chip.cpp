#include "features/home/presentation/widgets/resume_chip.h"

#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPainter>
#include <QTextOption>
#include <QtMath>

ResumeChip::ResumeChip(QWidget* parent) : TapTarget(parent) {
    setObjectName(QStringLiteral("resumeChip"));
    setFont(AppTheme::font(AppSize::getSize(14), QFont::Medium));
    // Only Tab reaches it: appearing, or a click, leaves the keyboard with the player.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Over a left-to-right video box, it reads in the program's language.
    setLayoutDirection(QGuiApplication::layoutDirection());
    hide();
}

void ResumeChip::offer(const QString& text) {
    setText(text);
    setAccessibleName(text);
    resize(sizeHint());
    show();
    raise();
    if (QAccessible::isActive()) {
        // Read out at once, wherever the focus is.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

int ResumeChip::padding() const {
    return AppSize::width(14);
}

QSize ResumeChip::sizeHint() const {
    // Rounded up, with a pixel to spare: the shaped text must never be cut at its own size.
    const int textWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + 1;
    return QSize(textWidth + 2 * padding(), AppSize::height(36));
}

QSize ResumeChip::minimumSizeHint() const {
    return sizeHint();
}

void ResumeChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::buttonPrimary());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    paintFocusRing(painter, radius, AppColors::white());
    painter.setPen(AppColors::buttonLabel());
    painter.setFont(font());
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    const QRectF textBox = QRectF(rect()).adjusted(padding(), 0, -padding(), 0);
    painter.drawText(
        textBox, QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qRound(textBox.width())),
        option);
}
