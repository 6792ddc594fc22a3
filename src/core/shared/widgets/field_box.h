#pragma once

#include <QColor>
#include <QWidget>

// The filled, rounded area of a text field; focused or not it looks the same.
class FieldBox : public QWidget {
    Q_OBJECT

public:
    FieldBox(const QColor& fill, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    int m_radius;
};
