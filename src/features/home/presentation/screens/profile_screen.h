#pragma once

#include <QWidget>

class ElidedLabel;
class InitialsAvatar;
class ProfileRow;

// The signed-in student's initials, name and e-mail as sign-in stored them, with a row that opens
// the detail screen and one that asks to log out. It reads the settings store each time it is
// shown and works without a network connection.
class ProfileScreen : public QWidget {
    Q_OBJECT

public:
    explicit ProfileScreen(QWidget* parent = nullptr);

    InitialsAvatar* avatar() const { return m_avatar; }
    ElidedLabel* nameLabel() const { return m_name; }
    ElidedLabel* emailLabel() const { return m_email; }
    ProfileRow* detailsRow() const { return m_details; }
    ProfileRow* logoutRow() const { return m_logout; }
    ProfileRow* downloadsRow() const { return m_downloads; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readStore();

    InitialsAvatar* m_avatar;
    ElidedLabel* m_name;
    ElidedLabel* m_email;
    ProfileRow* m_details;
    ProfileRow* m_logout;
    ProfileRow* m_downloads;
};
