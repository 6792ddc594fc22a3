#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/cache/settings_store.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/image_widget.h"
#include "features/auth/data/repo/auth_repo_impel.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#define QJ(text) TestState::json(text)

Q_DECLARE_METATYPE(FakeService::Certificate)

namespace {

SignInParam demoStudent() {
    SignInParam param;
    param.username = FakeService::kUsername;
    param.password = FakeService::kPassword;
    return param;
}

}  // namespace

// The session token and the password stay where they belong: in the keychain (or memory) and on
// the wire to the configured service only, after its certificate checked out.
class SecretsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() { TestState::reset(); }

    // A whole session, with failures of every sort logged on the way: the token and the password
    // are never in the settings file nor in any line of the developer log.
    void secretsStayOutOfTheFileAndTheLog() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        LogCapture log;
        const auto signedIn = awaitTask(AuthRepoImpel().signIn(demoStudent()));
        QVERIFY(!signedIn.isFailure());
        const std::optional<QString> token = CacheHelper::getText(QStringLiteral("token"));
        QVERIFY(token && token->size() >= 32);

        // Failures reach the log as toast lines when no window is attached.
        auto cubit = makeHolder<HomeCubit>(std::make_shared<HomeRepoImpl>());
        awaitTask(cubit->getSubjects());
        fake->script(QStringLiteral("subjects/user"),
                     FakeService::answer(503, "<html>down</html>", "text/html"));
        awaitTask(cubit->getSubjects());
        ScriptedReply dropped;
        dropped.dropConnection = true;
        fake->script(QStringLiteral("units/course"), dropped);
        awaitTask(cubit->getUnits(QStringLiteral("1")));
        fake->script(QStringLiteral("lessons/unit"), FakeService::answer(200, "{\"data\":"));
        awaitTask(cubit->getLessons(QStringLiteral("1")));
        // The token goes back to the service and is refused: the session ends.
        fake->clearScripts();
        fake->script(QStringLiteral("courses/user"),
                     FakeService::answer(401, QJ("{'message':'session over'}")));
        awaitTask(cubit->getCourses(QStringLiteral("1")));
        cubit->close();
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));

        QVERIFY(log.mentions(QStringLiteral("toast: ")));
        QVERIFY(!log.mentions(*token));
        QVERIFY(!log.mentions(FakeService::kPassword));
        const QByteArray file = TestState::readSettingsFile();
        QVERIFY(file.contains("\"username\""));
        QVERIFY(!file.contains(token->toUtf8()));
        QVERIFY(!file.contains(FakeService::kPassword.toUtf8()));
    }

    // A settings file that cannot be loaded is reported by its keys, never by its values.
    void brokenSettingsFileIsReportedWithoutItsValues() {
        try {
            SettingsStore::parse(
                "{\"token\":\"SECRET-TOKEN\",\"user\":{\"password\":\"SECRET-PW\"}}",
                QStringLiteral("settings.json"));
            QFAIL("the file was accepted");
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY(message.contains(QStringLiteral("settings.json")));
            QVERIFY(!message.contains(QStringLiteral("SECRET")));
        }
    }

    void tokenGoesOnlyToTheServiceItself_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("service");
        QTest::newRow("the service") << "https://127.0.0.1:8443/api/v1/logout" << true;
        QTest::newRow("its own storage") << "https://127.0.0.1:8443/storage/a.png" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://127.0.0.1:8443/api/v1/" << true;
        QTest::newRow("plain http") << "http://127.0.0.1:8443/api/v1/" << false;
        QTest::newRow("another port") << "https://127.0.0.1:9443/api/v1/" << false;
        QTest::newRow("default port") << "https://127.0.0.1/api/v1/" << false;
        QTest::newRow("another name for it") << "https://localhost:8443/api/v1/" << false;
        QTest::newRow("picture elsewhere") << "https://cdn.example/pictures/a.png" << false;
        QTest::newRow("user info trick") << "https://127.0.0.1:8443@evil.example/" << false;
        QTest::newRow("host prefix trick") << "https://127.0.0.1.evil.example:8443/" << false;
        QTest::newRow("address in the query")
            << "https://evil.example/?https://127.0.0.1:8443/" << false;
    }
    void tokenGoesOnlyToTheServiceItself() {
        QFETCH(QString, address);
        QFETCH(bool, service);
        DioHelper::setBaseUrlForTests(QUrl(QStringLiteral("https://127.0.0.1:8443/api/v1/")));
        QCOMPARE(DioHelper::isServiceUrl(QUrl(address)), service);
    }

    // Pictures are fetched by their own loader, which never adds the session's token.
    void pictureLoaderSendsNoToken() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("secret-token")));
        QTcpServer pictures;
        QVERIFY(pictures.listen(QHostAddress::LocalHost, 0));
        QByteArray head;
        connect(&pictures, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = pictures.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&head, socket] {
                head += socket->readAll();
                if (head.contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
        });
        const QString address =
            QStringLiteral("http://127.0.0.1:%1/storage/a.png").arg(pictures.serverPort());
        ImageWidget picture(address, 10, 10);
        QTRY_COMPARE(picture.display(), ImageWidget::Display::ErrorPicture);
        QVERIFY(head.startsWith("GET /storage/a.png"));
        QVERIFY(!head.toLower().contains("authorization"));
        QVERIFY(!head.contains("secret-token"));
    }

    // A certificate the client cannot trust ends the sign-in before the password leaves.
    void refusedCertificatesSendNothing_data() {
        QTest::addColumn<FakeService::Certificate>("certificate");
        QTest::newRow("self-signed") << FakeService::Certificate::Untrusted;
        QTest::newRow("expired") << FakeService::Certificate::Expired;
        QTest::newRow("host name mismatch") << FakeService::Certificate::WrongHost;
        QTest::newRow("unknown authority") << FakeService::Certificate::UnknownAuthority;
    }
    void refusedCertificatesSendNothing() {
        QFETCH(FakeService::Certificate, certificate);
        FakeService fake(certificate);
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        const auto outcome = awaitTask(AuthRepoImpel().signIn(demoStudent()));
        const QString message =
            outcome.fold([](const Failure& failure) { return failure.message(); },
                         [](const UserModel&) { return QStringLiteral("<signed in>"); });
        QCOMPARE(message, Localization::text(QStringLiteral("failure.dio.connection_error")));
        QVERIFY(fake->seenRequests().isEmpty());
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
    }
};

QTEST_MAIN(SecretsTest)
#include "secrets_test.moc"
