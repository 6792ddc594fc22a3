#include "core/network/local/cache/cache_helper.h"
#include "features/auth/data/repo/auth_repo_impel.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "features/intro/presentation/splash/controllers/splash_route.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#define QJ(text) TestState::json(text)

namespace {

const QString kStoredInFile = QStringLiteral("the session is stored in a file");

// True in the process that movesIntoTheKeychainWhenOneAnswers starts.
bool isChild() {
    return qEnvironmentVariable("ORVANE_TOKEN_CHILD") == QLatin1String("1");
}

// The desktop this run imitates, as tests/support/run_test.sh set it up.
bool keychainAnswers() {
    return qEnvironmentVariable("ORVANE_TEST_MODE") == QLatin1String("keyring");
}

SignInParam student() {
    SignInParam param;
    param.username = FakeService::kUsername;
    param.password = FakeService::kPassword;
    return param;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new start of the program: the store opened again from what the last run left.
void restart() {
    CacheHelper::resetForTests();
    awaitTask(CacheHelper::init());
}

}  // namespace

// The session token on desktops with and without a keychain. The same cases run on every desktop
// that run_test.sh sets up: no D-Bus at all, a bus without a secret service, a keyring without its
// login collection, and a working keyring.
class TokenFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        // Nothing from an earlier case, in the keychain either.
        TestState::reset();
        awaitTask(CacheHelper::init());
        awaitTask(CacheHelper::remove());
        TestState::reset();
    }
    void cleanupTestCase() {
        // The child leaves its session file for the parent to find.
        if (!isChild()) {
            TestState::reset();
        }
    }

    void signedInAgainAfterRestart() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'en'}"));
        LogCapture log;
        QVERIFY(!awaitTask(AuthRepoImpel().signIn(student())).isFailure());
        const std::optional<QString> token = CacheHelper::getText(QStringLiteral("token"));
        QVERIFY(token && !token->isEmpty());
        const QString tokenFile = CacheHelper::tokenFilePath();
        if (keychainAnswers()) {
            QVERIFY(!QFile::exists(tokenFile));
            QVERIFY(!log.mentions(kStoredInFile));
        } else {
            QCOMPARE(readFile(tokenFile), token->toUtf8());
            // Read and write for the owner only (the "user" bits mirror the owner's here).
            const QFileDevice::Permissions userBits =
                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
            QCOMPARE(QFileInfo(tokenFile).permissions() & ~userBits,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(log.lines().filter(kStoredInFile).size(), 1);
        }

        log.clear();
        restart();
        QCOMPARE(CacheHelper::getText(QStringLiteral("token")), token);
        QCOMPARE(SplashRoute::decide(), SplashRoute::Target::Home);
        // Once in each run that uses the file.
        QCOMPARE(log.lines().filter(kStoredInFile).size(), keychainAnswers() ? 0 : 1);
        QVERIFY(!log.mentions(*token));
        QVERIFY(!TestState::readSettingsFile().contains(token->toUtf8()));
    }

    // An expired session and a logout take the token away wherever it was kept.
    void expiredSessionAndLogoutForgetIt_data() {
        QTest::addColumn<bool>("expired");
        QTest::newRow("401 answer") << true;
        QTest::newRow("logout") << false;
    }
    void expiredSessionAndLogoutForgetIt() {
        QFETCH(bool, expired);
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'en'}"));
        QVERIFY(!awaitTask(AuthRepoImpel().signIn(student())).isFailure());
        if (expired) {
            fake->script(QStringLiteral("subjects/user"),
                         FakeService::answer(401, QJ("{'message':'session over'}")));
            QVERIFY(awaitTask(HomeRepoImpl().getSubjects()).isFailure());
            QTRY_VERIFY(!CacheHelper::get(QStringLiteral("token")));
        } else {
            QVERIFY(awaitTask(CacheHelper::removeAll()));
        }
        QTRY_VERIFY(!QFile::exists(CacheHelper::tokenFilePath()));
        restart();
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
    }

    // Started by movesIntoTheKeychainWhenOneAnswers in a process that has no D-Bus session.
    void storeWithoutKeychain() {
        if (!isChild()) {
            QSKIP("runs as a child of movesIntoTheKeychainWhenOneAnswers");
        }
        awaitTask(CacheHelper::init());
        QVERIFY(
            awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("moved-7c1e"))));
        CacheHelper::resetForTests();
        QCOMPARE(readFile(CacheHelper::tokenFilePath()), QByteArray("moved-7c1e"));
    }

    void movesIntoTheKeychainWhenOneAnswers() {
        if (!keychainAnswers()) {
            QSKIP("needs a desktop whose keychain answers");
        }
        // A run on the same account without a keychain (here: without a D-Bus session).
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("ORVANE_TOKEN_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("storeWithoutKeychain")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(QFile::exists(CacheHelper::tokenFilePath()));

        LogCapture log;
        restart();
        QCOMPARE(CacheHelper::getText(QStringLiteral("token")), QStringLiteral("moved-7c1e"));
        QVERIFY(!QFile::exists(CacheHelper::tokenFilePath()));
        QVERIFY(!log.mentions(kStoredInFile));
        // Only the keychain can give it back now.
        restart();
        QCOMPARE(CacheHelper::getText(QStringLiteral("token")), QStringLiteral("moved-7c1e"));
    }
};

QTEST_MAIN(TokenFileTest)
#include "token_file_test.moc"
