/*
 * Sizes a widget once from the SVG's view box and paints the drawing into its rect, keeping the
 * aspect ratio.
 */
#include "core/shared/widgets/custom_svg.h"

#include "core/helper/app_assets.h"

#include <QPainter>

CustomSvg::CustomSvg(const QString& path, double height, std::optional<double> width,
                     QWidget* parent)
    : QWidget(parent), m_path(path), m_renderer(AppAssets::resource(path)) {
    setObjectName(QStringLiteral("customSvg"));
    m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    const QSizeF natural = m_renderer.viewBoxF().size();
    double w = 0;
    if (width) {
        w = *width;
    } else if (natural.height() > 0) {
        // Height 100 with a 200×50 view box gives width 400. An empty or invalid view box leaves
        // the width at 0.
        w = height * natural.width() / natural.height();
    }
    m_box = QSize(qRound(w), qRound(height));
    setFixedSize(m_box);
}

void CustomSvg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // If an explicit width breaks the ratio, the drawing is fitted inside the rect rather than
    // stretched.
    m_renderer.render(&painter, QRectF(rect()));
}
