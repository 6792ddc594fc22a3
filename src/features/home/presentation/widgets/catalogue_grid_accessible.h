#pragma once

#include <QAccessibleWidget>
#include <QHash>

class CatalogueGrid;

// A catalogue grid as assistive technology sees it: a list of its cards, in the holder's order,
// with nothing for the empty cells of the last row. The list's n-th child is the n-th record, the
// same numbering the view uses when it reports the keyboard's place.
class CatalogueGridAccessible : public QAccessibleWidget {
public:
    explicit CatalogueGridAccessible(CatalogueGrid* grid);
    ~CatalogueGridAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    // Registers the factory once; every grid calls it when it is made.
    static void install();

private:
    CatalogueGrid* grid() const;

    // The cards' interfaces, made when first asked for and kept as long as the grid's.
    mutable QHash<qsizetype, QAccessible::Id> m_cards;
};
