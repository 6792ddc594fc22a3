/*
 * Paints and drives the kit's main button: a rounded fill with text elided to fit. While loading,
 * it shows a spinning arc in place of the text and ignores clicks, hits and keys. Clicks are
 * re-emitted as the tap target's tapped signal. Mouse handling is Qt's plain button behaviour;
 * Enter goes to the tap target while Space stays with Qt.
 */
#include "core/shared/widgets/custom_button.h"

#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

CustomButton::CustomButton(const QString& text, QWidget* parent)
    : TapTarget(parent), m_spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("customButton"));
    // Every click is re-emitted as the tap target's tapped signal.
    connect(this, &QAbstractButton::clicked, this, &TapTarget::tapped);
    setText(text);
    setFont(AppTheme::font(AppSize::getSize(18), QFont::Bold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(AppSize::height(42));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CustomButton::setLoading(bool loading) {
    if (m_loading == loading) {
        return;
    }
    m_loading = loading;
    // Releases a press in progress so the fill is not painted darker under the spinner.
    setDown(false);
    setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (loading) {
        m_spin->start();
    } else {
        m_spin->stop();
    }
    update();
}

void CustomButton::setColor(std::optional<QColor> color) {
    m_color = color;
    update();
}

void CustomButton::setTextColor(std::optional<QColor> color) {
    m_textColor = color;
    update();
}

void CustomButton::setBorderColor(std::optional<QColor> color) {
    m_borderColor = color;
    update();
}

QColor CustomButton::background() const {
    // While loading, the fill is the placeholder colour, whatever colour was set.
    if (m_loading) {
        return AppColors::inputPlaceholder();
    }
    return m_color.value_or(AppColors::buttonPrimary());
}

QString CustomButton::shownText() const {
    // 12 units of padding on each side; below that width the text elides to nothing rather than
    // getting a negative width.
    const int available = width() - 2 * AppSize::width(12);
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qMax(0, available));
}

QSize CustomButton::sizeHint() const {
    // Wide enough for the whole text plus padding; the minimum hint allows only the padding, so
    // narrow layouts get elided text.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    return QSize(textWidth + 2 * AppSize::width(12), AppSize::height(42));
}

QSize CustomButton::minimumSizeHint() const {
    return QSize(2 * AppSize::width(12), AppSize::height(42));
}

void CustomButton::activate() {
    // Programmatic clicks are dropped while loading, like pointer and key input.
    if (!m_loading) {
        click();
    }
}

bool CustomButton::hitButton(const QPoint& pos) const {
    // Returning false while loading means presses never land, so no click is emitted.
    return !m_loading && QAbstractButton::hitButton(pos);
}

// Qt's own press, not the tap target's: held down while the pointer stays over the button.
void CustomButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
}

void CustomButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt emits the click on release only if the pointer is still over the button.
    QAbstractButton::mouseReleaseEvent(event);
}

void CustomButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
}

void CustomButton::keyPressEvent(QKeyEvent* event) {
    if (m_loading) {
        // Ignored so the key goes on to the parent while the button is busy.
        event->ignore();
        return;
    }
    // Qt's buttons take only Space; a focused button of the kit also answers Enter, at once.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        TapTarget::keyPressEvent(event);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CustomButton::keyReleaseEvent(QKeyEvent* event) {
    // A release while busy never reaches Qt's button handling either.
    if (m_loading) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void CustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = AppSize::getSize(20);
    QRectF box = QRectF(rect());
    if (drawsBorder()) {
        // Inset half a pixel so the 1-pixel border lies on whole pixels instead of being cut at
        // the edge.
        box.adjust(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(*m_borderColor, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    QColor fill = background();
    if (isDown()) {
        // A factor of 110 divides the fill's value by 1.1, about 91%.
        fill = fill.darker(110);
    }
    painter.setBrush(fill);
    // The radius is capped at half the height, so a short button becomes a pill: with a scaled
    // radius of 20 and a height of 30, 15 is used.
    painter.drawRoundedRect(box, qMin(radius, box.height() / 2), qMin(radius, box.height() / 2));
    paintFocusRing(painter, radius, m_textColor.value_or(AppColors::buttonLabel()));

    if (m_loading) {
        const qreal side = AppSize::getSize(26);
        const qreal line = 3;
        QRectF ring(0, 0, side - line, side - line);
        ring.moveCenter(QRectF(rect()).center());
        painter.setPen(QPen(AppColors::buttonLabel(), line, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const int start = static_cast<int>(-m_spin->currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 270 * 16);
        // Returns before the label, so no text shows while loading.
        return;
    }
    painter.setPen(m_textColor.value_or(AppColors::buttonLabel()));
    painter.setFont(font());
    const QRect inner = rect().adjusted(AppSize::width(12), 0, -AppSize::width(12), 0);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shownText());
}
