#pragma once

#include <QLabel>

// The reload chip of the error panel: a rounded, tinted label.
class ReloadChip : public QLabel {
    Q_OBJECT

public:
    explicit ReloadChip(const QString& text, QWidget* parent = nullptr);

    // The panel around the chip has the keyboard focus; the chip shows it.
    void setFocusRingShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_focusRing = false;
};
