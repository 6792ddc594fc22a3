#pragma once

#include <QObject>
#include <QPainterPath>
#include <QSet>

class QPainter;
class QVariantAnimation;
class QWidget;

// The shimmering grey placeholder look. One clock drives every placeholder on screen, so they all
// shimmer in step. Widgets that draw placeholders are watched: each is repainted on every tick
// while it is visible, and the clock runs only while one of them is, so an idle window wakes
// nothing.
class Skeleton : public QObject {
    Q_OBJECT

public:
    static Skeleton& instance();

    // Fills `shape` with the grey base and the moving highlight band across `area`.
    void paint(QPainter& painter, const QPainterPath& shape, const QRectF& area) const;

    void watch(QWidget* widget);
    void unwatch(QWidget* widget);
    bool running() const;

    // Test hook: the next instance() starts afresh, watching nothing.
    static void resetForTests();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Skeleton(QObject* parent);

    void setShown(QWidget* widget, bool shown);
    void tick();

    QVariantAnimation* m_clock;
    QSet<QWidget*> m_watched;
    QSet<QWidget*> m_shown;
};
