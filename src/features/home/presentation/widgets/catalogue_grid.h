#pragma once

#include "features/home/presentation/widgets/catalogue_list_options.h"

#include <QTableView>
#include <optional>

class CardPictureCache;
class CatalogueCardDelegate;
class CatalogueGridModel;

// The scrolling grid of a catalogue list: a fixed number of equal columns, rows as tall as the
// cards, filled row by row from the start side of the reading direction. Only the rows in view
// are painted. A card opens on a click, or on Enter, Return or Space when it has the keyboard; a
// card's action (when it has one) is used by a click on it, or by kActionKey on the focused card.
class CatalogueGrid : public QTableView {
    Q_OBJECT

public:
    CatalogueGrid(const CatalogueListOptions& options, std::function<qsizetype()> count,
                  std::function<CatalogueCard(qsizetype)> card, QWidget* parent = nullptr);
    ~CatalogueGrid() override;

    CatalogueGridModel* gridModel() const { return m_model; }
    CatalogueCardDelegate* cardDelegate() const { return m_delegate; }
    // Where a record's card is drawn, in viewport coordinates (empty when out of the list).
    QRect cardRect(qsizetype record) const;

    // The record whose card lies under a viewport position, or -1 (a gap, an empty cell).
    qsizetype recordUnder(const QPointF& position) const;
    // Opens a record's card as a tap does.
    void activateCard(qsizetype record);

    // Where a record's card action is drawn, in viewport coordinates (empty when it has none).
    QRect actionRect(qsizetype record) const;
    // The record's card action, when it has one that can be used.
    std::optional<CatalogueCardAction> cardAction(qsizetype record) const;
    // Uses a record's card action as a tap on it does.
    void triggerAction(qsizetype record);

    // The key that uses the card action of the card with the keyboard's place.
    static constexpr Qt::Key kActionKey = Qt::Key_D;

    // Reads the list again after its holder changed it.
    void refresh();

    // Whether the card with the keyboard's place shows it: only after the keyboard was used.
    bool showsKeyboardFocus() const { return m_showFocus; }

Q_SIGNALS:
    void cardActivated(qsizetype record);
    void cardActionTriggered(qsizetype record);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tells assistive technology about the keyboard's place by the card's record number, the
    // numbering of the grid's accessible list (a table's numbering counts header cells too).
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    CatalogueGridModel* m_model;
    CardPictureCache* m_pictures;
    CatalogueCardDelegate* m_delegate;
    qsizetype m_pressed = -1;
    // The press began on the card's action rather than on the card.
    bool m_pressedAction = false;
    bool m_showFocus = false;
};
