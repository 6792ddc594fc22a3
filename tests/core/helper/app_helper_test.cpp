/*
 * Checks two AppHelper functions: getInitialsFromName against a table of names, and closeKeyboard
 * on a focused line edit in a shown window.
 */
#include "core/helper/app_helper.h"
#include "support/await_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class AppHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows expect the upper-cased first letters of the first and last words, the first two
    // letters of a single word, and nothing for blank text.
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t "
                               << "";
        QTest::newRow("one letter") << "a"
                                    << "A";
        QTest::newRow("one word") << "lin"
                                  << "LI";
        QTest::newRow("three words") << "ali bin zaid"
                                     << "AZ";
        QTest::newRow("extra spaces") << "  omar   khaled "
                                      << "OK";
        // Arabic letters have no upper case, so upper-casing leaves them as typed.
        QTest::newRow("arabic has no case")
            << QString::fromUtf8("ليان أحمد") << QString::fromUtf8("لأ");
        QTest::newRow("unicode upper case")
            << QString::fromUtf8("émile zola") << QString::fromUtf8("ÉZ");
        // A character is one UTF-16 code unit: a letter outside the BMP takes both of the two.
        QTest::newRow("code units") << QString::fromUtf8("𝒜b") << QString::fromUtf8("𝒜");
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(AppHelper::getInitialsFromName(name), initials);
    }

    void closeKeyboardDropsTheFocus() {
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        // The window is made active first, and QTRY waits for the focus to arrive, because it can
        // come through the event loop.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        AppHelper::closeKeyboard();
        QVERIFY(!field->hasFocus());
        AppHelper::closeKeyboard();  // nothing focused: nothing happens
    }
};

QTEST_MAIN(AppHelperTest)
#include "app_helper_test.moc"
