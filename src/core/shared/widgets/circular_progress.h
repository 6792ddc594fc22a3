#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A spinning ring that says "working" without a known end, drawn centred in its area. It spins
// only while shown.
class CircularProgress : public QWidget {
    Q_OBJECT

public:
    CircularProgress(int diameter, const QColor& color, QWidget* parent = nullptr);

    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_color;
    QVariantAnimation* m_spin;
};
