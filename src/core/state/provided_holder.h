#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <QWidget>

// Lets the widgets inside a screen find the holder that the screen made, without passing it down:
// the screen calls provideTo(itself), and a form or dialog inside asks Self::get(itself), which
// looks at that widget, then at each of its ancestors. A holder class derives from
// ProvidedHolder<itself> next to its StateHolder<S>.
template <typename Self>
class ProvidedHolder {
public:
    // `owner` and every widget inside it find this holder, until another holder of the same class
    // is provided closer to them.
    void provideTo(QWidget* owner) {
        owner->setProperty(key(), QVariant::fromValue<QObject*>(static_cast<Self*>(this)));
    }

    // The holder that `context` or its nearest ancestor provides, or null.
    static Self* get(const QWidget* context) {
        for (const QWidget* widget = context; widget != nullptr; widget = widget->parentWidget()) {
            const QVariant provided = widget->property(key());
            if (provided.isValid()) {
                return qobject_cast<Self*>(provided.value<QObject*>());
            }
        }
        return nullptr;
    }

protected:
    ProvidedHolder() = default;
    ~ProvidedHolder() = default;

private:
    // A dynamic property per holder class, e.g. "orvaneHomeCubit".
    static const char* key() {
        static const QByteArray name =
            QByteArrayLiteral("orvane") + QByteArray(Self::staticMetaObject.className());
        return name.constData();
    }
};
