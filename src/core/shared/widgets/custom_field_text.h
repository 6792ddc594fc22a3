#pragma once

#include "core/validators/app_validators.h"

#include <QWidget>
#include <optional>

class CustomIcon;
class FieldBox;
class QLabel;
class QLineEdit;

// A titled text field: the title, then a filled rounded field with an icon at its start and,
// optionally, a tappable icon at its end. The line edit is the text holder callers read and
// prefill. A validator, when given, runs when the enclosing form calls validate(). The line edit's
// accessible name is the title; the end icon, when tappable, needs a name from the caller
// (suffixIconWidget()->setAccessibleName).
class CustomFieldText : public QWidget {
    Q_OBJECT

public:
    enum class KeyboardType { Text, VisiblePassword };

    struct Options {
        QString label = {};
        std::optional<QString> hint = std::nullopt;
        QString prefixIcon = {};
        std::optional<QString> suffixIcon = std::nullopt;
        bool obscureText = false;
        KeyboardType keyboardType = KeyboardType::Text;
        bool readOnly = false;
        AppValidators::Validator validator = nullptr;
    };

    explicit CustomFieldText(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    void setObscureText(bool obscure);
    void setSuffixIcon(const QString& icon);

    // Runs the validator and shows its text under the field; true when there is none.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }
    CustomIcon* suffixIconWidget() const { return m_suffix; }

Q_SIGNALS:
    // The end icon was tapped.
    void suffixTapped();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Values sit at the field's start side whatever their own direction, so that a Latin value
    // in a right-to-left screen lines up with the Arabic ones.
    void alignText();

    Options m_options;
    QLabel* m_label;
    FieldBox* m_box;
    QLineEdit* m_edit;
    CustomIcon* m_prefix;
    CustomIcon* m_suffix = nullptr;
    QLabel* m_errorLabel;
    std::optional<QString> m_error;
};
