#pragma once

#include <QLabel>

// The reload chip of the error panel: a rounded, tinted label.
class ReloadChip : public QLabel {
    Q_OBJECT

public:
    explicit ReloadChip(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
