/*
 * Gives the application root its own accessibility interface through a factory registered once.
 */
#include "my_app_accessible.h"

#include "my_app.h"

namespace {

// Returns null for every other object, which leaves that object to the other factories.
QAccessibleInterface* appFactory(const QString&, QObject* object) {
    if (auto* app = qobject_cast<MyApp*>(object)) {
        return new MyAppAccessible(app);
    }
    return nullptr;
}

}  // namespace

MyAppAccessible::MyAppAccessible(MyApp* app) : QAccessibleWidget(app, QAccessible::Window) {}

void MyAppAccessible::install() {
    // A function-local static runs its initialiser once, so repeated install calls register the
    // factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&appFactory);
        return true;
    }();
    (void)installed;
}
