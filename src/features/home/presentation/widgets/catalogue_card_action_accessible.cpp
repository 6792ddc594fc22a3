/*
 * Reports a card's action button to assistive technology, reading everything from the grid on each
 * call. The name comes from the action's accessibleName, the accelerator from
 * CatalogueGrid::kActionKey, and the rectangle from the grid's action rectangle mapped to the
 * screen. It stays valid only while the grid lives, the record is inside the model's count, and
 * that record still has an action. A disabled action keeps its name but reports itself disabled
 * and offers no action. Pressing goes through the grid's triggerAction, and the parent is the card
 * interface that created this one.
 */
#include "features/home/presentation/widgets/catalogue_card_action_accessible.h"

#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"

#include <QKeySequence>
#include <QWidget>

CatalogueCardActionAccessible::CatalogueCardActionAccessible(CatalogueGrid* grid, qsizetype record,
                                                             QAccessibleInterface* card)
    : m_grid(grid), m_record(record), m_card(card) {}

// Unlike the card, this also turns invalid when the record's action goes away, so a stale button
// is never reported.
bool CatalogueCardActionAccessible::isValid() const {
    return m_grid && m_record >= 0 && m_record < m_grid->gridModel()->recordCount() &&
           m_grid->cardAction(m_record).has_value();
}

QWindow* CatalogueCardActionAccessible::window() const {
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QString CatalogueCardActionAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) {
        return {};
    }
    if (kind == QAccessible::Name) {
        return m_grid->cardAction(m_record)->accessibleName;
    }
    if (kind == QAccessible::Accelerator) {
        // The accelerator uses the platform's native key names. keyBindingsForAction below uses
        // QKeySequence's default portable form.
        return QKeySequence(CatalogueGrid::kActionKey).toString(QKeySequence::NativeText);
    }
    return {};
}

QRect CatalogueCardActionAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    const QRect area = m_grid->actionRect(m_record);
    // The action rectangle is in viewport coordinates, so its corner is mapped to the screen and
    // its size kept.
    return QRect(m_grid->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State CatalogueCardActionAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    if (!m_grid->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    // Offscreen is judged from the action's own rectangle, so a card that is partly in view can
    // still have its action offscreen.
    state.disabled = !m_grid->cardAction(m_record)->enabled;
    if (!m_grid->viewport()->rect().intersects(m_grid->actionRect(m_record))) {
        state.offscreen = true;
    }
    return state;
}

void* CatalogueCardActionAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

QStringList CatalogueCardActionAccessible::actionNames() const {
    // A disabled action lists no actions at all. A press sent anyway still reaches triggerAction,
    // which emits nothing for a disabled action.
    if (!isValid() || !m_grid->cardAction(m_record)->enabled) {
        return {};
    }
    return {pressAction()};
}

void CatalogueCardActionAccessible::doAction(const QString& action) {
    if (action == pressAction() && isValid()) {
        m_grid->triggerAction(m_record);
    }
}

// The key is given as text from the same constant the grid's key handler compares against.
QStringList CatalogueCardActionAccessible::keyBindingsForAction(const QString& action) const {
    if (action == pressAction()) {
        return {QKeySequence(CatalogueGrid::kActionKey).toString()};
    }
    return {};
}
