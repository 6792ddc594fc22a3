/*
 * Exposes a Navigator to assistive technology through a factory that Qt's accessibility layer
 * consults per object. Every query goes through reachable(), which is rebuilt on each call: only
 * the topmost dialog's barrier while a dialog is open, else every non-window child widget of the
 * navigator. childCount, child, indexOfChild and childAt all index that same list, so their
 * indices agree while the stack stays unchanged between calls.
 */
#include "core/shared/widgets/navigator_accessible.h"

#include "core/shared/widgets/navigator.h"

namespace {

// Gives null for any object that is not a Navigator, leaving it to other factories or Qt's default
// interface.
QAccessibleInterface* navigatorFactory(const QString&, QObject* object) {
    if (auto* navigator = qobject_cast<Navigator*>(object)) {
        return new NavigatorAccessible(navigator);
    }
    return nullptr;
}

}  // namespace

NavigatorAccessible::NavigatorAccessible(Navigator* navigator) : QAccessibleWidget(navigator) {}

QList<QWidget*> NavigatorAccessible::reachable() const {
    const auto* navigator = static_cast<const Navigator*>(widget());
    if (QWidget* modal = navigator->modalPage()) {
        return {modal};
    }
    // Every page, pages sliding away included: hidden ones say so themselves.
    QList<QWidget*> pages;
    for (QObject* child : navigator->children()) {
        auto* page = qobject_cast<QWidget*>(child);
        // Windows are skipped: a top-level widget parented to the navigator is not one of its
        // pages.
        if (page != nullptr && !page->isWindow()) {
            pages << page;
        }
    }
    return pages;
}

int NavigatorAccessible::childCount() const {
    return static_cast<int>(reachable().size());
}

QAccessibleInterface* NavigatorAccessible::child(int index) const {
    const QList<QWidget*> pages = reachable();
    if (index < 0 || index >= pages.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(pages[index]);
}

int NavigatorAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    // A child whose object is not a widget, or is not in reach, gives -1.
    return static_cast<int>(reachable().indexOf(qobject_cast<QWidget*>(child->object())));
}

QAccessibleInterface* NavigatorAccessible::childAt(int x, int y) const {
    const QList<QWidget*> pages = reachable();
    // The topmost page under the point.
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        QWidget* page = *it;
        if (page->isVisible() &&
            QRect(page->mapToGlobal(QPoint(0, 0)), page->size()).contains(x, y)) {
            return QAccessible::queryAccessibleInterface(page);
        }
    }
    return nullptr;
}

void NavigatorAccessible::install() {
    // The static local's initialiser runs once, so later install() calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(&navigatorFactory);
        return true;
    }();
    (void)installed;
}
