#pragma once

#include <QList>
#include <QWidget>

class CustomFieldText;

// The student's stored name, user name, e-mail, grade and code in read-only fields. Nothing on
// it can be changed or saved; it reads the settings store each time it is shown.
class ProfileDataScreen : public QWidget {
    Q_OBJECT

public:
    explicit ProfileDataScreen(QWidget* parent = nullptr);

    // In the order shown: name, username, email, grade_room, user_code.
    QList<CustomFieldText*> fields() const { return m_fields; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readStore();

    QList<CustomFieldText*> m_fields;
    QStringList m_keys;
};
