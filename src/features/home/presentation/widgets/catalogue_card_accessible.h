#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class CatalogueGrid;

// One card of a catalogue grid as assistive technology sees it: a list item named after the
// card's text, whose press action opens it as a tap does. Only cards that hold a record exist;
// the empty cells after the last card are not reported.
class CatalogueCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CatalogueCardAccessible(CatalogueGrid* grid, qsizetype record);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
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
};
