#pragma once

#include <QEasingCurve>
#include <QObject>

class QVariantAnimation;

// The position of a pager, in pages (0.0 is the first page). A pager view draws from it and moves
// it when the user swipes; pageChanged() reports the page nearest to the position whenever that
// changes, during an animation as well.
class PageController : public QObject {
    Q_OBJECT

public:
    explicit PageController(int pageCount, QObject* parent = nullptr);

    int page() const { return m_page; }
    double position() const { return m_position; }
    int pageCount() const { return m_pageCount; }
    bool isAnimating() const;

    void jumpTo(double position);
    void animateToPage(int page, int durationMs, QEasingCurve curve = QEasingCurve::InOutQuad);
    // Stops any animation; the controller is not used afterwards.
    void dispose();

Q_SIGNALS:
    void positionChanged(double position);
    void pageChanged(int page);

private:
    void setPosition(double position);

    int m_pageCount;
    int m_page = 0;
    double m_position = 0;
    QVariantAnimation* m_animation;
};
