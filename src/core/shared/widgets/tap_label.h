#pragma once

#include <QLabel>

// A text that acts on a tap, drawn without any button chrome.
class TapLabel : public QLabel {
    Q_OBJECT

public:
    explicit TapLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
