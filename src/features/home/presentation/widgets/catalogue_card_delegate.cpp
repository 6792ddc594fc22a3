/*
 * Paints each catalogue cell as a card. The cell is shrunk to a card rectangle, then one of two
 * looks is drawn: a picture card (a background from the shared picture cache under a caption band)
 * or a text tile (title, optional subtitle and optional action pill). A focus ring is added on top
 * while the grid shows keyboard focus. cardRect and actionRect are also called by the grid for hit
 * tests and by accessibility, so what is drawn, what is tapped and what is reported use the same
 * geometry. Every record painted is added to m_painted.
 */
#include "features/home/presentation/widgets/catalogue_card_delegate.h"

#include "core/shared/widgets/text_lines.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/presentation/widgets/card_picture_cache.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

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

// For example, with gapAcross and gapDown both 16, a 200×150 cell at (0,0) gives a 184×134 card at
// (8,0).
QRectF CatalogueCardDelegate::cardRect(const QRectF& cell) const {
    // Half a gap on each side of every cell makes equal cards a whole gap apart; the list's own
    // margin adds the other half at the outer edges. The gap down lies under each card.
    const double half = gapAcross() / 2;
    return QRectF(cell.left() + half, cell.top(), cell.width() - 2 * half,
                  cell.height() - gapDown());
}

// For example, with AppSize returning the values given, take a card spanning x 0 to 300 and 100
// tall. The width is min(84, 75) = 75 and the height is 40. Left to right, left = 300 − 12 − 75 =
// 213; right to left, left = 12. In both cases the top is 50 − 20 = 30.
QRectF CatalogueCardDelegate::actionRect(const QRectF& card, Qt::LayoutDirection direction) {
    // A quarter of a narrow card at most, so the title keeps room.
    const double width = qMin(AppSize::getWidth(84), card.width() / 4);
    const double height = qMin(AppSize::getHeight(40), card.height());
    const double side = AppSize::getWidth(12);
    const double left =
        direction == Qt::RightToLeft ? card.left() + side : card.right() - side - width;
    return QRectF(left, card.center().y() - height / 2, width, height);
}

// The cell's size comes from the view's headers through the option, so the grid, not the delegate,
// decides how large a card is.
QSize CatalogueCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    Q_UNUSED(index);
    return option.rect.size();
}

void CatalogueCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Cells after the last record in the final row have no record, nor do cells of any other
    // model; they are left blank.
    const auto* model = qobject_cast<const CatalogueGridModel*>(index.model());
    const qsizetype record = model != nullptr ? model->recordAt(index) : -1;
    if (record < 0) {
        return;
    }
    // The record is added on every paint before anything is drawn; a repaint of the same card adds
    // nothing new to the set.
    m_painted.insert(record);
    const CatalogueCard card = model->cardAt(record);
    const QRectF box = cardRect(option.rect);
    // The save and restore bracket the render hints and pens set below, so the view gets its
    // painter back unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_look == CatalogueListOptions::CardLook::Picture) {
        paintPictureCard(*painter, box, card, option.direction);
    } else {
        paintTextTile(*painter, box, card, option.direction);
    }
    const auto* grid = qobject_cast<const CatalogueGrid*>(option.widget);
    // The ring is drawn only on the focused cell, and only while the grid shows keyboard focus; a
    // mouse press turns that off.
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

    // There is a margin of 16 on every side. The action's space is then taken from the trailing
    // edge: the right when reading left to right, the left when reading right to left.
    QRectF inner = box.adjusted(AppSize::getWidth(16), AppSize::getHeight(16),
                                -AppSize::getWidth(16), -AppSize::getHeight(16));
    if (card.action) {
        // The text is centred in what the action leaves of the card.
        const QRectF action = actionRect(box, direction);
        // The action's width plus a 12 gap is given up, so the text never runs under the pill.
        const double taken = action.width() + AppSize::getWidth(12);
        if (direction == Qt::RightToLeft) {
            inner.setLeft(inner.left() + taken);
        } else {
            inner.setRight(inner.right() - taken);
        }
        paintAction(painter, action, *card.action, direction);
    }
    const QFont titleFont = AppTheme::font(AppSize::getSize(16), QFont::Bold);
    const QFont subtitleFont = AppTheme::font(AppSize::getSize(12), QFont::Bold);
    // Only Cut maps to cutting; every other setting is drawn with an ellipsis.
    const auto overflow = m_titleOverflow == CatalogueListOptions::TitleOverflow::Cut
                              ? TextLines::Overflow::Cut
                              : TextLines::Overflow::Ellipsis;
    const QStringList title =
        TextLines::layout(card.title, titleFont, inner.width(), m_titleLines, overflow, direction);
    QStringList subtitle;
    // The block's height adds the title's laid-out lines and, when there is one, the subtitle's
    // lines, so the pair is centred as one block.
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
    // The block is centred on the inner area. For example, an inner centre at y 75 with a block 40
    // high gives a top of 55.
    QRectF area(inner.left(), inner.center().y() - height / 2, inner.width(), height);
    const QColor ink(Qt::black);
    const double used =
        TextLines::draw(painter, area, title, titleFont, ink, Qt::AlignHCenter, direction);
    // The subtitle starts below the height the title used, but never higher than what TextLines
    // gives for zero title lines.
    area.setTop(area.top() + qMax(used, TextLines::height(titleFont, 0)));
    if (card.subtitle) {
        TextLines::draw(painter, area, subtitle, subtitleFont, ink, Qt::AlignHCenter,
                        subtitleDirection);
    }
    painter.restore();
}

void CatalogueCardDelegate::paintAction(QPainter& painter, const QRectF& area,
                                        const CatalogueCardAction& action,
                                        Qt::LayoutDirection direction) const {
    // A radius of half the height makes both ends fully round.
    const qreal radius = area.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(area, radius, radius);
    painter.save();
    QColor ink = AppColors::white();
    if (action.percent >= 0) {
        // Under way: the share done fills the pill from its reading start.
        painter.fillPath(pill, AppColors::white());
        // percent is clamped to 0 to 100 first. For example, 40 on an 84-wide pill fills 33.6.
        const double done = area.width() * qBound(0, action.percent, 100) / 100.0;
        const QRectF fill = direction == Qt::RightToLeft
                                ? QRectF(area.right() - done, area.top(), done, area.height())
                                : QRectF(area.left(), area.top(), done, area.height());
        // Clipping to the pill keeps the square fill inside the rounded ends. Clipping is turned
        // off before the outline is drawn so the stroke is not cut.
        painter.setClipPath(pill);
        painter.fillRect(fill, AppColors::primary().lighter(160));
        painter.setClipping(false);
        painter.setPen(QPen(AppColors::primary(), qMax(1.0, AppSize::getSize(1.5))));
        painter.drawPath(pill);
        ink = AppColors::primary();
    } else if (!action.enabled) {
        // Kept: a state, not a control; a check mark, as the text under the title says it.
        const double size = qMin(area.width(), area.height()) * 0.5;
        const QPointF centre = area.center();
        QPainterPath check;
        check.moveTo(centre + QPointF(-size / 2, 0));
        check.lineTo(centre + QPointF(-size / 8, size * 0.35));
        check.lineTo(centre + QPointF(size / 2, -size * 0.35));
        painter.setPen(QPen(AppColors::success(), qMax(2.0, AppSize::getSize(3)), Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
        painter.restore();
        return;
    } else {
        // An idle, enabled action is a filled pill with white text.
        painter.fillPath(pill, AppColors::primary());
    }
    const QFont font = AppTheme::font(AppSize::getSize(12), QFont::Bold);
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF text = area.adjusted(AppSize::getWidth(6), 0, -AppSize::getWidth(6), 0);
    // The label is shortened at its end to fit the pill less 6 on each side.
    const QString label =
        QFontMetricsF(font).elidedText(action.label, Qt::ElideRight, text.width());
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(direction);
    painter.drawText(text, label, option);
    painter.restore();
}

void CatalogueCardDelegate::paintPictureCard(QPainter& painter, const QRectF& box,
                                             const CatalogueCard& card,
                                             Qt::LayoutDirection direction) const {
    const qreal radius = AppSize::getSize(16);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.save();
    // Clipping to the rounded shape makes the picture and the caption band take the card's
    // corners.
    painter.setClipPath(shape);
    // The placeholder fill shows until the picture has arrived, and stays when it cannot be had;
    // the cache's paint starts the fetch when the picture is absent.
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
