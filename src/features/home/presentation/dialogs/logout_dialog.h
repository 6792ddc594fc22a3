#pragma once

#include "core/shared/dialogs/custom_dialog.h"

#include <memory>

class CustomButton;
class HomeCubit;
class QLabel;

// Asks whether to log out. Yes sends the logout through a HomeCubit of the dialog's own (busy
// while the request is under way); no, or Escape, closes the dialog. The holder is closed when
// the dialog goes; a success that still arrives signs the student out all the same. When the
// service cannot be reached, the dialog says so and offers to sign out on this computer only.
class LogoutDialog : public CustomDialog {
    Q_OBJECT

public:
    explicit LogoutDialog(QWidget* parent = nullptr);
    ~LogoutDialog() override;

    HomeCubit* cubit() const { return m_cubit.get(); }
    CustomButton* yesButton() const { return m_yes; }
    CustomButton* noButton() const { return m_no; }
    // Offered when the service could not be reached: signs out on this computer only.
    CustomButton* signOutHereButton() const { return m_signOutHere; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void redraw();

    std::shared_ptr<HomeCubit> m_cubit;
    CustomButton* m_yes;
    CustomButton* m_no;
    QWidget* m_extra;
    QLabel* m_notice;
    CustomButton* m_signOutHere;
};
