#pragma once

#include "features/home/presentation/widgets/catalogue_list_options.h"

#include <QSet>
#include <QStyledItemDelegate>

class CardPictureCache;
class CatalogueGridModel;

// Paints the catalogue cards straight into the grid's cells: only the cells in view are ever
// painted, however long the list. Each card sits at the top of its cell, with the gap between
// cards around it.
class CatalogueCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CatalogueCardDelegate(const CatalogueListOptions& options, CardPictureCache* pictures,
                          QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card's rectangle inside its cell.
    QRectF cardRect(const QRectF& cell) const;
    // Where a card's action is drawn inside the card: at its trailing side, centred down.
    static QRectF actionRect(const QRectF& card, Qt::LayoutDirection direction);
    // The gap between two cards, across and down.
    static double gapAcross();
    static double gapDown();

    // The records painted so far, for checking that only visible cards are drawn.
    const QSet<qsizetype>& paintedRecords() const { return m_painted; }

private:
    // Texts are laid out in the view's direction.
    void paintTextTile(QPainter& painter, const QRectF& box, const CatalogueCard& card,
                       Qt::LayoutDirection direction) const;
    void paintAction(QPainter& painter, const QRectF& area, const CatalogueCardAction& action,
                     Qt::LayoutDirection direction) const;
    void paintPictureCard(QPainter& painter, const QRectF& box, const CatalogueCard& card,
                          Qt::LayoutDirection direction) const;

    CatalogueListOptions::CardLook m_look;
    int m_titleLines;
    CatalogueListOptions::TitleOverflow m_titleOverflow;
    CardPictureCache* m_pictures;
    mutable QSet<qsizetype> m_painted;
};
