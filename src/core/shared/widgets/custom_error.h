#pragma once

#include <QWidget>

// The panel shown when a fetch failed. The whole panel is one tap target: a tap anywhere on it,
// the reload chip included, asks to reload.
class CustomError : public QWidget {
    Q_OBJECT

public:
    explicit CustomError(QWidget* parent = nullptr);

Q_SIGNALS:
    void reloadRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
