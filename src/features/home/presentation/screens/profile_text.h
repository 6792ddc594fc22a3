#pragma once

#include <QString>

// The fixed Arabic texts of the profile screens and the logout dialog (the same in every
// language, so not translation keys), and the stored user fields as those screens show them.
class ProfileText {
public:
    ProfileText() = delete;

    static QString title() { return QStringLiteral("الملف الشخصي"); }
    static QString logout() { return QStringLiteral("تسجيل الخروج"); }
    static QString logoutQuestion() { return QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"); }
    static QString yes() { return QStringLiteral("نعم"); }
    static QString no() { return QStringLiteral("لا"); }

    static QString nameLabel() { return QStringLiteral("الاسم"); }
    static QString usernameLabel() { return QStringLiteral("اسم المستخدم"); }
    static QString emailLabel() { return QStringLiteral("البريد الإلكتروني"); }
    static QString gradeRoomLabel() { return QStringLiteral("الصف"); }
    static QString userCodeLabel() { return QStringLiteral("كود المستخدم"); }

    // The value stored under `key` as text: empty when the key holds nothing; a number or a flag
    // the service sent in place of a text is shown in its plain written form.
    static QString stored(const QString& key);
};
