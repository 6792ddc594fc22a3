#pragma once

#include <QObject>
#include <QPainterPath>

class QPainter;
class QVariantAnimation;

// The shimmering grey placeholder look. One clock drives every placeholder on screen, so they all
// shimmer in step; widgets that draw placeholders connect to ticked() to repaint.
class Skeleton : public QObject {
    Q_OBJECT

public:
    static Skeleton& instance();

    // Fills `shape` with the grey base and the moving highlight band across `area`.
    void paint(QPainter& painter, const QPainterPath& shape, const QRectF& area) const;

Q_SIGNALS:
    void ticked();

private:
    explicit Skeleton(QObject* parent);

    QVariantAnimation* m_clock;
};
