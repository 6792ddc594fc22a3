#pragma once

#include <QWidget>

// The loading panel of the list screens: 20 shimmering placeholder tiles in two columns.
class LoadingWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTiles = 20;
    static constexpr int kColumns = 2;

    explicit LoadingWidget(QWidget* parent = nullptr);

    // The tiles' rectangles for the current width, in reading order.
    QList<QRectF> tiles() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double tileHeight() const;
};
