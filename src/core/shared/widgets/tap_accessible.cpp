#include "core/shared/widgets/tap_accessible.h"

#include "core/shared/widgets/custom_button.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>

namespace {

constexpr const char* kTapTargetProperty = "tapTarget";

QAccessibleInterface* tapTargetFactory(const QString&, QObject* object) {
    if (object != nullptr && object->isWidgetType() &&
        object->property(kTapTargetProperty).toBool()) {
        return new TapAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

}  // namespace

TapAccessible::TapAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

QString TapAccessible::text(QAccessible::Text kind) const {
    QString value = QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name && value.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget())) {
            value = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            value = button->text();
        }
    }
    return value;
}

QAccessible::State TapAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const CustomButton*>(widget())) {
        state.busy = button->isLoading();
    }
    return state;
}

QStringList TapAccessible::actionNames() const {
    return {pressAction()};
}

void TapAccessible::doAction(const QString& action) {
    if (action == pressAction()) {
        QMetaObject::invokeMethod(widget(), "activate");
    }
}

void TapAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&tapTargetFactory);
        return true;
    }();
    (void)installed;
}

void TapAccessible::markTapTarget(QWidget* widget) {
    install();
    widget->setProperty(kTapTargetProperty, true);
}

bool TapAccessible::takeTapKey(QKeyEvent* event, const std::function<void()>& tap) {
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    event->accept();
    if (!event->isAutoRepeat()) {
        tap();
    }
    return true;
}
