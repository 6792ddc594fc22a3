/*
 * Reports one record's card to assistive technology by asking the grid on every call, never
 * caching what it shows: the name comes from the model's accessible text role, the rectangle from
 * the grid's card rectangle mapped to the screen, and the state from the grid's focus, visibility
 * and viewport. It holds only a guarded pointer to the grid and a record number. Once the grid is
 * gone or the record count falls to or below that number, the card is invalid and its queries
 * answer empty. The card's action, when the grid reports one, is made on first request as its one
 * child and deleted with the card.
 */
#include "features/home/presentation/widgets/catalogue_card_accessible.h"

#include "features/home/presentation/widgets/catalogue_card_action_accessible.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"

#include <QWidget>

CatalogueCardAccessible::CatalogueCardAccessible(CatalogueGrid* grid, qsizetype record)
    : m_grid(grid), m_record(record) {}

// The action was registered by child() and names this card as its parent, so it is deleted here
// rather than left behind with a pointer to a card that no longer exists.
CatalogueCardAccessible::~CatalogueCardAccessible() {
    if (m_action != 0) {
        QAccessible::deleteAccessibleInterface(m_action);
    }
}

// This is checked on every call, so a card whose record loses its action stops reporting a child.
int CatalogueCardAccessible::childCount() const {
    return isValid() && m_grid->cardAction(m_record) ? 1 : 0;
}

QAccessibleInterface* CatalogueCardAccessible::child(int index) const {
    if (index != 0 || childCount() == 0) {
        return nullptr;
    }
    // The action is made on first request and kept by its id; the id is mutable so a const query
    // can create it, and const_cast gives the action a parent pointer it can return.
    if (m_action == 0) {
        auto* self = const_cast<CatalogueCardAccessible*>(this);
        m_action = QAccessible::registerAccessibleInterface(
            new CatalogueCardActionAccessible(m_grid.data(), m_record, self));
    }
    return QAccessible::accessibleInterface(m_action);
}

int CatalogueCardAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The action is the only child, at index 0. Any other interface, or a request before the
    // action was made, gives -1.
    return child != nullptr && m_action != 0 && child == QAccessible::accessibleInterface(m_action)
               ? 0
               : -1;
}

QAccessibleInterface* CatalogueCardAccessible::childAt(int x, int y) const {
    if (childCount() == 0) {
        return nullptr;
    }
    // actionRect is in viewport coordinates while x and y are global, so the point is mapped into
    // the viewport before the test.
    const QRect area = m_grid->actionRect(m_record);
    const QPoint inView = m_grid->viewport()->mapFromGlobal(QPoint(x, y));
    return area.contains(inView) ? child(0) : nullptr;
}

// Records can go while an interface is still held. A destroyed grid (the QPointer reads null), a
// negative record, or a record at or past the model's count makes the card invalid.
bool CatalogueCardAccessible::isValid() const {
    return m_grid && m_record >= 0 && m_record < m_grid->gridModel()->recordCount();
}

QWindow* CatalogueCardAccessible::window() const {
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CatalogueCardAccessible::parent() const {
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

QString CatalogueCardAccessible::text(QAccessible::Text kind) const {
    if (!isValid() || kind != QAccessible::Name) {
        return {};
    }
    const CatalogueGridModel* model = m_grid->gridModel();
    // Only the name is given; it is the same accessible text the model returns for the record's
    // cell.
    return model->data(model->indexOf(m_record), Qt::AccessibleTextRole).toString();
}

QRect CatalogueCardAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    const QRect card = m_grid->cardRect(m_record);
    // cardRect is in viewport coordinates. Its top-left corner is mapped to global coordinates and
    // its size is kept.
    return QRect(m_grid->viewport()->mapToGlobal(card.topLeft()), card.size());
}

QAccessible::State CatalogueCardAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const CatalogueGridModel* model = m_grid->gridModel();
    state.focused = m_grid->hasFocus() && m_grid->currentIndex() == model->indexOf(m_record);
    // A card of a grid that is not shown (a screen covered by another), or scrolled out of view,
    // is not on the screen.
    const QRect card = m_grid->cardRect(m_record);
    if (!m_grid->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    // Only a shown card can take the focus.
    state.focusable = true;
    // A card that is even partly in view intersects the viewport and stays on screen; only a card
    // scrolled fully out is offscreen.
    if (!m_grid->viewport()->rect().intersects(card)) {
        state.offscreen = true;
    }
    return state;
}

void* CatalogueCardAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

QStringList CatalogueCardAccessible::actionNames() const {
    return {pressAction()};
}

// A press on an invalid card does nothing. A valid press goes through activateCard, the same path
// a tap takes.
void CatalogueCardAccessible::doAction(const QString& action) {
    if (action == pressAction() && isValid()) {
        m_grid->activateCard(m_record);
    }
}

// Only the press action has key bindings; any other name gets an empty list.
QStringList CatalogueCardAccessible::keyBindingsForAction(const QString& action) const {
    if (action == pressAction()) {
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    }
    return {};
}
