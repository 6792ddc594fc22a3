/*
 * Paints a grid of rounded placeholder tiles that shimmer while a list loads. tiles() works out
 * each rectangle from the current width and a tile height taken from the font, mirroring the
 * columns in right-to-left layouts. paintEvent fills each tile with the shared Skeleton effect,
 * which the constructor registers this widget with.
 */
#include "core/shared/widgets/loading_widget.h"

#include "core/shared/widgets/skeleton.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Skeleton::instance().watch(this);
}

double LoadingWidget::tileHeight() const {
    // An empty line of the tile's text gives it its height, with the tile's padding around it.
    const QFontMetricsF metrics(AppTheme::font(AppSize::getSize(16), QFont::Bold));
    return metrics.height() + 2 * AppSize::getHeight(16);
}

QList<QRectF> LoadingWidget::tiles() const {
    const double side = AppSize::getWidth(16);
    const double across = AppSize::getWidth(16);
    const double down = AppSize::getHeight(16);
    // The columns share what is left after two side margins and one gap; with 16 for each, a 375
    // px width leaves 327, or 163.5 per tile.
    const double tileWidth = (width() - 2 * side - (kColumns - 1) * across) / kColumns;
    const double height = tileHeight();
    QList<QRectF> tiles;
    for (int i = 0; i < kTiles; ++i) {
        const int row = i / kColumns;
        int column = i % kColumns;
        if (layoutDirection() == Qt::RightToLeft) {
            // In right-to-left layouts the first tile sits on the right; the rows still run
            // downwards.
            column = kColumns - 1 - column;
        }
        tiles.append(
            QRectF(side + column * (tileWidth + across), row * (height + down), tileWidth, height));
    }
    return tiles;
}

QSize LoadingWidget::sizeHint() const {
    // Rows are rounded up: 20 tiles in 2 columns give 10 rows, with 9 gaps between them.
    const int rows = (kTiles + kColumns - 1) / kColumns;
    const double height = rows * tileHeight() + (rows - 1) * AppSize::getHeight(16);
    return QSize(AppSize::width(375), qRound(height));
}

void LoadingWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal radius = AppSize::getSize(16);
    for (const QRectF& tile : tiles()) {
        QPainterPath shape;
        shape.addRoundedRect(tile, radius, radius);
        Skeleton::instance().paint(painter, shape, tile);
    }
}
