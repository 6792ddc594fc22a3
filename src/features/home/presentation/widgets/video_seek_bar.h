#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QWidget>

// The player's seek bar: a thin track whose played part is red, with a knob at the position. A
// press or a drag anywhere on it asks for that position; while the pointer is down the bar shows
// where it is, not the player's position. The stretches held in memory, where the media says
// which, are drawn lighter than the rest of the track. Always left to right.
//
// A Tab stop with a white ring while the keyboard brought the focus: Home and End go to the start
// and the end, and the arrows pass on to the panel, which seeks by its step. Assistive technology
// sees a slider named "Seek" whose value is the position and the duration in words.
class VideoSeekBar : public QWidget {
    Q_OBJECT

public:
    explicit VideoSeekBar(QWidget* parent = nullptr);

    static QColor playedColor() { return QColor::fromRgba(0xFFFF0000); }

    void setDuration(qint64 ms);
    void setPosition(qint64 ms);
    // Buffered stretches, start and end in ms.
    void setBuffered(const QList<QPair<qint64, qint64>>& ranges);
    const QList<QPair<qint64, qint64>>& buffered() const { return m_buffered; }
    qint64 duration() const { return m_duration; }
    // The position drawn: the dragged one while the pointer is down.
    qint64 shownPosition() const;
    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override;

    // Asks for `ms`, kept within the media, as a press at that place would.
    void requestSeek(qint64 ms);

Q_SIGNALS:
    void seekRequested(qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qint64 positionAt(qreal x) const;
    QRectF track() const;

    QList<QPair<qint64, qint64>> m_buffered;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_dragPosition = 0;
    bool m_dragging = false;
    bool m_keyboardFocus = false;
};
