/*
 * Opens the profile screen, and from it the profile data screen, through the app navigator inside
 * a test window, with a settings store built from JSON text for each test. It checks what the
 * screens show, that the detail fields take no typing, how the rows answer clicks and keys, and
 * that content scrolls in a short window. open starts the client with the given store, sets the
 * layout direction from the store's locale, places a plain widget beneath and pushes the profile
 * screen. openDetails clicks the details row and returns the screen then on top, which is null if
 * that is not the data screen. cleanup drops the window and resets the shared state, so each test
 * and data row starts from an empty store and left-to-right layout.
 */
#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/elided_label.h"
#include "core/shared/widgets/navigator.h"
#include "core/style/app_colors.h"
#include "features/home/presentation/dialogs/logout_dialog.h"
#include "features/home/presentation/screens/profile_data_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/widgets/initials_avatar.h"
#include "features/home/presentation/widgets/profile_row.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#define QJ(text) TestState::json(text)

namespace {

// Expected Arabic title, compared for both locales.
const QString kTitle = QStringLiteral("الملف الشخصي");

// The title is not inside the screen but in its parent, looked up by object name.
QLabel* titleOf(QWidget* screen) {
    return screen->parentWidget()->findChild<QLabel*>(QStringLiteral("navigatorTitle"));
}

}  // namespace

// The two profile screens over a stand-in home screen, reading what sign-in stored.
class ProfileScreensTest : public QObject {
    Q_OBJECT

private:
    // Owns the navigator the screens are pushed onto; reset after each test.
    std::unique_ptr<TestWindow> m_window;

    // Starts with `settings` as the store (its `locale` picks the display locale) and the
    // profile screen pushed over a plain home screen.
    ProfileScreen* open(const QByteArray& settings) {
        // No request leaves these screens; the address is never reached.
        TestState::startClient(QUrl(QStringLiteral("https://127.0.0.1:9/api/v1/")), settings);
        // Set after startClient so the direction follows the locale the store just loaded; cleanup
        // puts it back to left-to-right.
        QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                          : Qt::LeftToRight);
        m_window = std::make_unique<TestWindow>();
        // The plain widget becomes the bottom route, so after the push there are two routes, which
        // rowsOpenTheirRoute relies on.
        AppNavigator::remove(std::make_unique<QWidget>());
        AppNavigator::push(std::make_unique<ProfileScreen>());
        // qobject_cast gives null if something else is on top; callers check with QVERIFY.
        auto* screen = qobject_cast<ProfileScreen*>(m_window->navigator()->currentScreen());
        return screen;
    }

    ProfileDataScreen* openDetails(ProfileScreen* profile) {
        QTest::mouseClick(profile->detailsRow(), Qt::LeftButton);
        return qobject_cast<ProfileDataScreen*>(m_window->navigator()->currentScreen());
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() {
        m_window.reset();
        TestState::reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Each data row gives the stored JSON, the expected initials and the five expected detail
    // texts.
    void showsWhatTheStoreHolds_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QStringList>("details");  // name, username, email, grade_room, user_code
        // A two-word name gives the first letter of each word.
        QTest::newRow("every field")
            << QJ("{'name':'Sara Ahmed','username':'sara',"
                  "'email':'sara@school.example','grade_room':'3/B',"
                  "'user_code':'ST-204'}")
            << "SA" << QStringList{"Sara Ahmed", "sara", "sara@school.example", "3/B", "ST-204"};
        QTest::newRow("no email") << QJ("{'name':'سارة أحمد','username':'sara'}") << "سأ"
                                  << QStringList{"سارة أحمد", "sara", "", "", ""};
        // An empty store leaves the initials and all five fields blank.
        QTest::newRow("nothing stored") << QByteArray() << "" << QStringList{"", "", "", "", ""};
        // A service that sends the code as a number still shows it.
        QTest::newRow("numeric code") << QJ("{'name':'Omar','user_code':204}") << "OM"
                                      << QStringList{"Omar", "", "", "", "204"};
    }
    void showsWhatTheStoreHolds() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, initials);
        QFETCH(QStringList, details);
        ProfileScreen* profile = open(settings);
        QVERIFY(profile);
        QCOMPARE(profile->avatar()->initials(), initials);
        // The main screen shows only the name and email, details[0] and details[2].
        QCOMPARE(profile->nameLabel()->text(), details[0]);
        QCOMPARE(profile->emailLabel()->text(), details[2]);

        ProfileDataScreen* data = openDetails(profile);
        QVERIFY(data);
        QStringList shown;
        // The fields come in the same order as the details column.
        for (CustomFieldText* field : data->fields()) {
            shown << field->text();
        }
        QCOMPARE(shown, details);
    }

    void detailFieldsTakeNoTyping() {
        const QByteArray settings = QJ("{'name':'Sara','email':'sara@school.example'}");
        ProfileDataScreen* data = openDetails(open(settings));
        QVERIFY(data);
        const QList<CustomFieldText*> fields = data->fields();
        // One field for each of the five stored values.
        QCOMPARE(fields.size(), 5);
        for (CustomFieldText* field : fields) {
            QLineEdit* edit = field->lineEdit();
            QVERIFY(edit->isReadOnly());
            QVERIFY(!field->suffixIconWidget());
            QVERIFY(edit->placeholderText().isEmpty());
            const QString before = edit->text();
            edit->setFocus();
            // Typing, backspace, select-all and delete are all tried; none may change the text.
            QTest::keyClicks(edit, QStringLiteral("xyz"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->text(), before);
            QVERIFY(field->validate());  // no validator: never an error
        }
        // The store still holds the email, so nothing was written back.
        QCOMPARE(CacheHelper::getText(QStringLiteral("email")),
                 QStringLiteral("sara@school.example"));
        // The first field is labelled for screen readers with fixed Arabic text.
        QCOMPARE(fields[0]->lineEdit()->accessibleName(), QStringLiteral("الاسم"));
    }

    void titleIsTheSameArabicTextInEveryLanguage_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("ar-EG") << QJ("{'locale':'ar_EG'}");
        QTest::newRow("en-US") << QJ("{'locale':'en_US'}");
    }
    void titleIsTheSameArabicTextInEveryLanguage() {
        QFETCH(QByteArray, settings);
        ProfileScreen* profile = open(settings);
        QVERIFY(profile);
        QCOMPARE(titleOf(profile)->text(), kTitle);
        // Tested as a flag, since other alignment bits may be set too.
        QVERIFY(titleOf(profile)->alignment() & Qt::AlignHCenter);
        QCOMPARE(profile->detailsRow()->labelWidget()->text(), kTitle);
        QCOMPARE(profile->logoutRow()->labelWidget()->text(), QStringLiteral("تسجيل الخروج"));
        // Drawn in the subtitle colour, not in the button text colour a row would hand down.
        QLabel* label = profile->logoutRow()->labelWidget();
        // The row's label must not inherit the button text colour.
        QCOMPARE(label->palette().color(label->foregroundRole()), AppColors::typographySubtitle());
        ProfileDataScreen* data = openDetails(profile);
        QVERIFY(data);
        QCOMPARE(titleOf(data)->text(), kTitle);
        QVERIFY(titleOf(data)->alignment() & Qt::AlignHCenter);
    }

    void rowsOpenTheirRoute_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("how");
        // Two rows times four ways of pressing gives eight data rows.
        for (const char* row : {"details", "logout"}) {
            for (const char* how : {"label click", "edge click", "enter", "space"}) {
                QTest::addRow("%s by %s", row, how) << row << how;
            }
        }
    }
    void rowsOpenTheirRoute() {
        QFETCH(QString, row);
        QFETCH(QString, how);
        ProfileScreen* profile = open(QJ("{'name':'Sara'}"));
        QVERIFY(profile);
        Navigator* navigator = m_window->navigator();
        ProfileRow* target = row == "details" ? profile->detailsRow() : profile->logoutRow();
        QCOMPARE(target->accessibleName(), target->labelWidget()->text());
        QCOMPARE(target->focusPolicy(), Qt::StrongFocus);
        // Anywhere on the row is the same tap.
        if (how == "label click") {
            QTest::mouseClick(target->labelWidget(), Qt::LeftButton);
        } else if (how == "edge click") {
            // Clicks 3 px in from the bottom-left corner, away from the label.
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, target->height() - 3));
        } else {
            target->setFocus();
            // Focus first, since the row takes the key only when focused.
            QTest::keyClick(target, how == "enter" ? Qt::Key_Return : Qt::Key_Space);
        }
        if (row == "details") {
            QVERIFY(qobject_cast<ProfileDataScreen*>(navigator->currentScreen()));
            QVERIFY(!navigator->hasDialog());
        } else {
            // Logout opens a dialog over the profile screen, which stays the current screen.
            QVERIFY(navigator->hasDialog());
            QCOMPARE(navigator->currentScreen(), profile);
            QVERIFY(qobject_cast<LogoutDialog*>(navigator->topContent()));
        }
        // The plain widget, the profile screen and one more route, the data screen or the dialog,
        // make 3.
        QCOMPARE(navigator->routeCount(), 3);  // exactly one route more
    }

    void valuesAreReadAgainWhenShownAgain() {
        ProfileScreen* profile = open(QJ("{'name':'Sara','email':'old@school.example'}"));
        QVERIFY(openDetails(profile));
        QTRY_VERIFY(!profile->isVisible());  // covered once the slide has settled
        // The email is changed in the store while the profile screen is covered.
        awaitTask(CacheHelper::save(QStringLiteral("email"), QStringLiteral("new@school.example")));
        m_window->navigator()->goBack();
        QTRY_COMPARE(m_window->navigator()->currentScreen(), profile);
        // The label shows the new value only if the screen reads the store again when it is shown.
        QTRY_COMPARE(profile->emailLabel()->text(), QStringLiteral("new@school.example"));
    }

    void contentScrollsWhenTheWindowIsShort() {
        ProfileScreen* profile = open(QJ("{'name':'Sara'}"));
        QVERIFY(profile);
        // 260 px is too short for either screen's content.
        m_window->host()->resize(375, 260);
        // The profile screen first, while it is on top: a covered screen is not laid out.
        QWidget* screens[] = {profile, nullptr};
        for (QWidget*& screen : screens) {
            if (!screen) {
                screen = openDetails(profile);
                QVERIFY(screen);
            }
            auto* scroll = screen->findChild<QScrollArea*>();
            QVERIFY(scroll);
            // Retried because layout after the resize happens later, on the event loop.
            QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
            QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }
};

QTEST_MAIN(ProfileScreensTest)
#include "profile_screens_test.moc"
