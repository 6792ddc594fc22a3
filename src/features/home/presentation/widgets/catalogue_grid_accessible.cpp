/*
 * Exposes a CatalogueGrid to assistive technology as a flat list whose children are card
 * interfaces numbered by record, not by table cell. Card interfaces are made lazily by child(),
 * registered with QAccessible and cached by record in m_cards, and the destructor unregisters each
 * cached one. childAt and focusChild turn a screen point or the view's current index into a record
 * and go through child(), so every path hands out the same cached interface for a record.
 */
#include "features/home/presentation/widgets/catalogue_grid_accessible.h"

#include "features/home/presentation/widgets/catalogue_card_accessible.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"

namespace {

// Qt calls each installed factory with a class name and an object; returning null for anything but
// a CatalogueGrid leaves that object to the other factories or the default interface.
QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    if (auto* grid = qobject_cast<CatalogueGrid*>(object)) {
        return new CatalogueGridAccessible(grid);
    }
    return nullptr;
}

}  // namespace

CatalogueGridAccessible::CatalogueGridAccessible(CatalogueGrid* grid)
    : QAccessibleWidget(grid, QAccessible::List) {}

CatalogueGridAccessible::~CatalogueGridAccessible() {
    for (const QAccessible::Id id : std::as_const(m_cards)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

CatalogueGrid* CatalogueGridAccessible::grid() const {
    return static_cast<CatalogueGrid*>(widget());
}

int CatalogueGridAccessible::childCount() const {
    return static_cast<int>(grid()->gridModel()->recordCount());
}

QAccessibleInterface* CatalogueGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // A cached interface is reused so assistive tools see one stable object per record; the range
    // check above keeps out cached entries left past the end when the list shrank.
    const auto found = m_cards.constFind(index);
    if (found != m_cards.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* card = new CatalogueCardAccessible(grid(), index);
    m_cards.insert(index, QAccessible::registerAccessibleInterface(card));
    return card;
}

int CatalogueGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (auto it = m_cards.constBegin(); it != m_cards.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child) {
            // A cached card whose record is now past the end of a shorter list reports -1, as if
            // it were no longer a child.
            return it.key() < childCount() ? static_cast<int>(it.key()) : -1;
        }
    }
    return -1;
}

QAccessibleInterface* CatalogueGridAccessible::childAt(int x, int y) const {
    // Qt passes screen coordinates, while recordUnder works in viewport coordinates; its -1 for a
    // gap or an empty cell yields no child.
    const QPoint inView = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const qsizetype record = grid()->recordUnder(inView);
    return record >= 0 ? child(static_cast<int>(record)) : nullptr;
}

QAccessibleInterface* CatalogueGridAccessible::focusChild() const {
    if (!grid()->hasFocus()) {
        return nullptr;
    }
    // recordAt gives -1 for an invalid current index or an empty cell of the last row, so no card
    // is reported as focused then.
    const qsizetype record = grid()->gridModel()->recordAt(grid()->currentIndex());
    return record >= 0 ? child(static_cast<int>(record)) : nullptr;
}

QAccessible::State CatalogueGridAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Hidden (on a covered screen), it cannot take the focus.
    state.focusable = state.focusable && !state.invisible;
    return state;
}

void CatalogueGridAccessible::install() {
    // The function-local static runs its initializer once per process, so the repeated calls from
    // every new grid install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&gridFactory);
        return true;
    }();
    (void)installed;
}
