#include "features/home/presentation/screens/profile_screen.h"

ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileScreen"));
    setWindowTitle(QStringLiteral("الملف الشخصي"));
}
