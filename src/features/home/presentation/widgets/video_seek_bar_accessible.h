#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class VideoSeekBar;

// How assistive technology sees the seek bar: a slider named "Seek" whose value is the position
// in whole seconds, from 0 to the duration, spoken as "1 minute 5 seconds of 10 minutes" in the
// display language. Setting the value seeks there.
class VideoSeekBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit VideoSeekBarAccessible(VideoSeekBar* bar);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // Registers the factory once; every seek bar calls it when it is made.
    static void install();

private:
    VideoSeekBar* bar() const;
};
