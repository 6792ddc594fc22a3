/*
 * Gives every ProfileRow its accessible interface: a factory registered once returns a
 * ProfileRowAccessible for rows, which reports the pressed state and maps the press action onto
 * click().
 */
#include "features/home/presentation/widgets/profile_row_accessible.h"

#include "features/home/presentation/widgets/profile_row.h"

namespace {

// Returns null for any other object, leaving Qt to its other factories.
QAccessibleInterface* rowFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<ProfileRow*>(object)) {
        return new ProfileRowAccessible(row);
    }
    return nullptr;
}

}  // namespace

ProfileRowAccessible::ProfileRowAccessible(ProfileRow* row)
    : QAccessibleWidget(row, QAccessible::Button) {}

QAccessible::State ProfileRowAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // A row marked invisible is reported as not focusable.
    state.focusable = state.focusable && !state.invisible;
    state.pressed = static_cast<ProfileRow*>(widget())->isDown();
    return state;
}

QStringList ProfileRowAccessible::actionNames() const {
    // Press comes first, ahead of the inherited actions.
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ProfileRowAccessible::doAction(const QString& action) {
    if (action == pressAction()) {
        static_cast<ProfileRow*>(widget())->click();
        return;
    }
    QAccessibleWidget::doAction(action);
}

void ProfileRowAccessible::install() {
    // A function-local static is initialised once, so repeated calls register no duplicate
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(&rowFactory);
        return true;
    }();
    (void)installed;
}
