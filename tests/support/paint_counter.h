#pragma once

#include <QObject>

class QWidget;

// Counts the paint events one widget gets, from the moment it is made.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);

    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_paints = 0;
};
