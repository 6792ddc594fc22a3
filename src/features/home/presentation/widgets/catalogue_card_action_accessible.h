#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class CatalogueGrid;

// A card's action (a lesson's download) as assistive technology sees it: a button inside the
// card, named for what it does and its state, whose press action uses it as a tap does.
class CatalogueCardActionAccessible : public QAccessibleInterface,
                                      public QAccessibleActionInterface {
public:
    CatalogueCardActionAccessible(CatalogueGrid* grid, qsizetype record,
                                  QAccessibleInterface* card);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override { return m_card; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QPointer<CatalogueGrid> m_grid;
    qsizetype m_record;
    QAccessibleInterface* m_card;
};
