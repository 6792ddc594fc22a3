#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class CatalogueGrid;

// One card of a catalogue grid as assistive technology sees it: a list item named after the
// card's text, whose press action opens it as a tap does. Only cards that hold a record exist;
// the empty cells after the last card are not reported. A card's action is a button inside it.
class CatalogueCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CatalogueCardAccessible(CatalogueGrid* grid, qsizetype record);
    ~CatalogueCardAccessible() override;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    // The card's action, on cards that have one, is its one child.
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QPointer<CatalogueGrid> m_grid;
    qsizetype m_record;
    mutable QAccessible::Id m_action = 0;
};
