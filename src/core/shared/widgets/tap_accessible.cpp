/*
 * Qt asks each installed factory for an object's accessible interface; this one answers only for
 * TapTarget objects, with a TapAccessible that reads the target's tappable, busy and text state on
 * every query. The role, the action list and doAction all switch on isTappable(), so an untappable
 * target falls back to QAccessibleWidget's behaviour.
 */
#include "core/shared/widgets/tap_accessible.h"

#include "core/shared/widgets/tap_target.h"

namespace {

// Returning null for any other object lets the next factory or Qt's default interface handle it;
// qobject_cast also matches subclasses such as TapLabel.
QAccessibleInterface* tapTargetFactory(const QString&, QObject* object) {
    if (auto* target = qobject_cast<TapTarget*>(object)) {
        return new TapAccessible(target);
    }
    return nullptr;
}

}  // namespace

TapAccessible::TapAccessible(TapTarget* target) : QAccessibleWidget(target, QAccessible::Button) {}

TapTarget* TapAccessible::target() const {
    return static_cast<TapTarget*>(widget());
}

QAccessible::Role TapAccessible::role() const {
    return target()->isTappable() ? QAccessible::Button : QAccessible::Client;
}

QString TapAccessible::text(QAccessible::Text kind) const {
    QString value = QAccessibleWidget::text(kind);
    // Only the Name falls back to the visible text, and only when no accessible name is set; e.g.
    // no name and text "Retry" gives "Retry".
    if (kind == QAccessible::Name && value.isEmpty()) {
        value = target()->text();
    }
    return value;
}

QAccessible::State TapAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.busy = target()->isBusy();
    // Hidden (on a covered screen, say), it cannot take the focus.
    state.focusable = state.focusable && !state.invisible;
    return state;
}

QStringList TapAccessible::actionNames() const {
    if (!target()->isTappable()) {
        return QAccessibleWidget::actionNames();
    }
    return {pressAction()};
}

void TapAccessible::doAction(const QString& action) {
    if (!target()->isTappable()) {
        QAccessibleWidget::doAction(action);
    } else if (action == pressAction()) {
        target()->activate();
    }
}

void TapAccessible::install() {
    // The local static runs its initialiser once, so repeated calls from each new target register
    // the factory only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(&tapTargetFactory);
        return true;
    }();
    (void)installed;
}
