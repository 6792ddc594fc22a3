#pragma once

#include <QColor>
#include <QWidget>

// The filled, rounded area of a text field; focused or not it looks the same, except that a field
// without a caret (read-only) shows the focus ring when the keyboard brought the focus there.
class FieldBox : public QWidget {
    Q_OBJECT

public:
    FieldBox(const QColor& fill, int radius, QWidget* parent = nullptr);

    void setFocusRingShown(bool shown);
    bool focusRingShown() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    int m_radius;
    bool m_ring = false;
};
