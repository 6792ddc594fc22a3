#include "features/home/presentation/widgets/catalogue_card_delegate.h"

#include "core/shared/widgets/text_lines.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/presentation/widgets/card_picture_cache.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"

#include <QPainter>
#include <QPainterPath>

CatalogueCardDelegate::CatalogueCardDelegate(const CatalogueListOptions& options,
                                             CardPictureCache* pictures, QObject* parent)
    : QStyledItemDelegate(parent),
      m_look(options.look),
      m_titleLines(options.titleLines),
      m_titleOverflow(options.titleOverflow),
      m_pictures(pictures) {}

double CatalogueCardDelegate::gapAcross() {
    return AppSize::getWidth(16);
}

double CatalogueCardDelegate::gapDown() {
    return AppSize::getHeight(16);
}

QRectF CatalogueCardDelegate::cardRect(const QRectF& cell) const {
    // Half a gap on each side of every cell makes equal cards a whole gap apart; the list's own
    // margin adds the other half at the outer edges. The gap down lies under each card.
    const double half = gapAcross() / 2;
    return QRectF(cell.left() + half, cell.top(), cell.width() - 2 * half,
                  cell.height() - gapDown());
}

QSize CatalogueCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    Q_UNUSED(index);
    return option.rect.size();
}

void CatalogueCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const auto* model = qobject_cast<const CatalogueGridModel*>(index.model());
    const qsizetype record = model != nullptr ? model->recordAt(index) : -1;
    if (record < 0) {
        return;
    }
    m_painted.insert(record);
    const CatalogueCard card = model->cardAt(record);
    const QRectF box = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_look == CatalogueListOptions::CardLook::Picture) {
        paintPictureCard(*painter, box, card, option.direction);
    } else {
        paintTextTile(*painter, box, card, option.direction);
    }
    const auto* grid = qobject_cast<const CatalogueGrid*>(option.widget);
    if ((option.state & QStyle::State_HasFocus) && grid != nullptr && grid->showsKeyboardFocus()) {
        // The keyboard's place: a ring just inside the card.
        const double ring = qMax(2.0, AppSize::getSize(2));
        QPen pen(AppColors::primary(), ring);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const qreal radius = AppSize::getSize(16);
        painter->drawRoundedRect(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), radius,
                                 radius);
    }
    painter->restore();
}

void CatalogueCardDelegate::paintTextTile(QPainter& painter, const QRectF& box,
                                          const CatalogueCard& card,
                                          Qt::LayoutDirection direction) const {
    const qreal radius = AppSize::getSize(16);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, AppColors::skeletonBase());

    const QRectF inner = box.adjusted(AppSize::getWidth(16), AppSize::getHeight(16),
                                      -AppSize::getWidth(16), -AppSize::getHeight(16));
    const QFont titleFont = AppTheme::font(AppSize::getSize(16), QFont::Bold);
    const QFont subtitleFont = AppTheme::font(AppSize::getSize(12), QFont::Bold);
    const auto overflow = m_titleOverflow == CatalogueListOptions::TitleOverflow::Cut
                              ? TextLines::Overflow::Cut
                              : TextLines::Overflow::Ellipsis;
    const QStringList title =
        TextLines::layout(card.title, titleFont, inner.width(), m_titleLines, overflow, direction);
    QStringList subtitle;
    double height = TextLines::height(titleFont, title.size());
    // A duration is a text the service writes in its own language ("9 دقائق"): it reads in that
    // language's direction, whatever the screen's, or its number lands on the wrong side.
    const Qt::LayoutDirection subtitleDirection = Qt::LayoutDirectionAuto;
    if (card.subtitle) {
        subtitle = TextLines::layout(*card.subtitle, subtitleFont, inner.width(), 0, overflow,
                                     subtitleDirection);
        height += TextLines::height(subtitleFont, subtitle.size());
    }
    // Centred in the tile; a text taller than the tile is cut at its edges.
    painter.save();
    painter.setClipPath(shape);
    QRectF area(inner.left(), inner.center().y() - height / 2, inner.width(), height);
    const QColor ink(Qt::black);
    const double used =
        TextLines::draw(painter, area, title, titleFont, ink, Qt::AlignHCenter, direction);
    area.setTop(area.top() + qMax(used, TextLines::height(titleFont, 0)));
    if (card.subtitle) {
        TextLines::draw(painter, area, subtitle, subtitleFont, ink, Qt::AlignHCenter,
                        subtitleDirection);
    }
    painter.restore();
}

void CatalogueCardDelegate::paintPictureCard(QPainter& painter, const QRectF& box,
                                             const CatalogueCard& card,
                                             Qt::LayoutDirection direction) const {
    const qreal radius = AppSize::getSize(16);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(box, AppColors::skeletonBase());
    if (m_pictures != nullptr) {
        m_pictures->paint(painter, card.image, box);
    }

    // The caption band along the bottom edge: at most two lines, cut without an ellipsis.
    const QFont font = AppTheme::font(AppSize::getSize(16), QFont::Medium);
    const double sides = AppSize::getWidth(8);
    const double padding = AppSize::getHeight(8);
    const QStringList lines = TextLines::layout(card.title, font, box.width() - 2 * sides,
                                                m_titleLines, TextLines::Overflow::Cut, direction);
    const double textHeight = TextLines::height(font, lines.size());
    const QRectF band(box.left(), box.bottom() - textHeight - 2 * padding, box.width(),
                      textHeight + 2 * padding);
    painter.fillRect(band, QColor::fromRgba(0xE6000000));
    TextLines::draw(painter, band.adjusted(sides, padding, -sides, -padding), lines, font,
                    Qt::white, Qt::AlignHCenter, direction);
    painter.restore();
}
