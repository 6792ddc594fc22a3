/*
 * Exposes VideoSeekBar to assistive technology as a slider that also implements
 * QAccessibleValueInterface. The factory, registered once by install(), wraps each seek bar.
 * Values are whole seconds derived from shownPosition() and duration(). The spoken text builds on
 * SpokenDuration and a localized template. Setting a value goes through requestSeek, so it is
 * clamped like a key press.
 */
#include "features/home/presentation/widgets/video_seek_bar_accessible.h"

#include "core/helper/localization.h"
#include "core/helper/spoken_duration.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_seek_bar.h"

namespace {

QAccessibleInterface* seekBarFactory(const QString&, QObject* object) {
    // Returns null for any other object, leaving it to Qt's other factories.
    if (auto* bar = qobject_cast<VideoSeekBar*>(object)) {
        return new VideoSeekBarAccessible(bar);
    }
    return nullptr;
}

constexpr qint64 kMsPerSecond = 1000;

}  // namespace

VideoSeekBarAccessible::VideoSeekBarAccessible(VideoSeekBar* bar)
    : QAccessibleWidget(bar, QAccessible::Slider) {}

VideoSeekBar* VideoSeekBarAccessible::bar() const {
    return static_cast<VideoSeekBar*>(widget());
}

QString VideoSeekBarAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name) {
        const QString name = QAccessibleWidget::text(kind);
        // A name set on the widget wins; otherwise the localized "video.seek" text is used.
        return name.isEmpty() ? Localization::text(QStringLiteral("video.seek")) : name;
    }
    // The words go in the description too: Qt's AT-SPI bridge hands screen readers on Linux the
    // number only, never the value's text.
    if (kind == QAccessible::Value ||
        (kind == QAccessible::Description && QAccessibleWidget::text(kind).isEmpty())) {
        const QString position = SpokenDuration::text(bar()->shownPosition());
        if (bar()->duration() <= 0) {
            return position;
        }
        return Localization::text(QStringLiteral("video.seek_value"))
            .arg(position, SpokenDuration::text(bar()->duration()));
    }
    return QAccessibleWidget::text(kind);
}

QAccessible::State VideoSeekBarAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Hidden with the controls, it cannot take the focus until they come back.
    state.focusable = state.focusable && !state.invisible;
    return state;
}

void* VideoSeekBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QVariant VideoSeekBarAccessible::currentValue() const {
    // Integer division before the cast floors to whole seconds: 65900 ms gives 65.
    return static_cast<double>(bar()->shownPosition() / kMsPerSecond);
}

void VideoSeekBarAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    // A value that does not convert to a number is ignored. 65.5 becomes 65500 ms, and requestSeek
    // clamps anything out of range.
    const double seconds = value.toDouble(&ok);
    if (ok) {
        bar()->requestSeek(qRound64(seconds * kMsPerSecond));
    }
}

QVariant VideoSeekBarAccessible::maximumValue() const {
    return static_cast<double>(bar()->duration() / kMsPerSecond);
}

QVariant VideoSeekBarAccessible::minimumValue() const {
    return 0.0;
}

QVariant VideoSeekBarAccessible::minimumStepSize() const {
    // Integer division, so the step is reported in whole seconds.
    return static_cast<double>(MyScreen::kSeekStepMs / kMsPerSecond);
}

void VideoSeekBarAccessible::install() {
    // A function-local static runs its initialiser once, so the factory is installed only the
    // first time.
    static const bool installed = [] {
        QAccessible::installFactory(&seekBarFactory);
        return true;
    }();
    (void)installed;
}
