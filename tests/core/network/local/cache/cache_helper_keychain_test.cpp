/*
 * Runs CacheHelper against a working keychain. A token saved there survives a new start, while it
 * stays out of the settings file, off a token file and out of the log. Removing the token, or
 * clearing everything, deletes the keychain entry as well. Each test resets TestState first.
 * resetForTests followed by init simulates a restart that reads the stored values back.
 */
#include "core/network/local/cache/cache_helper.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <qcoro/qcorotask.h>
#include <QFile>
#include <QTest>

// The token against a real secret service: a private D-Bus session with an unlocked keyring.
class CacheHelperKeychainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() { TestState::reset(); }
    void cleanupTestCase() { TestState::reset(); }

    void tokenOutlivesTheRunInTheKeychainOnly() {
        LogCapture log;
        awaitTask(CacheHelper::init());
        QVERIFY(
            awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("kc-7a1b2c3d"))));
        QVERIFY(awaitTask(CacheHelper::save(QStringLiteral("name"), QStringLiteral("Sara"))));
        // The name goes to the settings file, but the token text must not.
        QVERIFY(!TestState::readSettingsFile().contains("kc-7a1b2c3d"));

        // A new start finds the token again, from the keychain.
        CacheHelper::resetForTests();
        awaitTask(CacheHelper::init());
        QCOMPARE(CacheHelper::getText(QStringLiteral("token")), QStringLiteral("kc-7a1b2c3d"));
        QVERIFY(!log.mentions(QStringLiteral("the session is stored in a file")));
        // With a keychain available, no separate token file is written.
        QVERIFY(!QFile::exists(CacheHelper::tokenFilePath()));
        QVERIFY(!log.mentions(QStringLiteral("kc-7a1b2c3d")));
    }

    void removeAndRemoveAllForgetTheKeychainEntry() {
        awaitTask(CacheHelper::init());
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("first")));
        // After remove and a restart, the token is not found, so the keychain entry itself was
        // deleted, not just the copy in memory.
        QVERIFY(awaitTask(CacheHelper::remove()));
        CacheHelper::resetForTests();
        awaitTask(CacheHelper::init());
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));

        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("second")));
        QVERIFY(awaitTask(CacheHelper::removeAll()));
        CacheHelper::resetForTests();
        awaitTask(CacheHelper::init());
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
    }
};

QTEST_GUILESS_MAIN(CacheHelperKeychainTest)
#include "cache_helper_keychain_test.moc"
