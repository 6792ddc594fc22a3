#include "core/helper/localization.h"
#include "core/media/lesson_stream.h"
#include "core/media/media_facility.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/image_cache.h"
#include "features/auth/data/repo/auth_repo_impel.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "support/await_task.h"
#include "support/connect_proxy.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

#define QJ(text) TestState::json(text)

Q_DECLARE_METATYPE(FakeService::Certificate)

namespace {

SignInParam student() {
    SignInParam param;
    param.username = FakeService::kUsername;
    param.password = FakeService::kPassword;
    return param;
}

QString failureMessage(const Outcome<UserModel>& outcome) {
    return outcome.fold([](const Failure& failure) { return failure.message(); },
                        [](const UserModel&) { return QStringLiteral("<success>"); });
}

// The service under the name only the proxy knows (Qt takes loopback addresses direct always).
QUrl proxiedUrl(const FakeService& fake) {
    QUrl url = fake.baseUrl();
    url.setHost(FakeService::kProxiedHost);
    return url;
}

// The proxy variables of a desktop, set for one case and taken away after it.
class ProxyEnvironment {
public:
    ProxyEnvironment(const QByteArray& httpsProxy, const QByteArray& noProxy,
                     const QByteArray& httpProxy = {}) {
        set("https_proxy", httpsProxy);
        set("no_proxy", noProxy);
        set("http_proxy", httpProxy);
    }
    ~ProxyEnvironment() {
        qunsetenv("https_proxy");
        qunsetenv("no_proxy");
        qunsetenv("http_proxy");
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    static void set(const char* name, const QByteArray& value) {
        if (value.isEmpty()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
};

}  // namespace

// A school network that lets the web through its proxy only: the program's requests follow the
// system's proxy settings, and the service's certificate is still checked through the tunnel.
class ProxyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() { TestState::reset(); }

    // Sign-in, a list and a picture all take the tunnel, each adding to what the proxy relayed.
    void httpsProxyCarriesEveryRequest() {
        ConnectProxy proxy;
        proxy.addHost(FakeService::kProxiedHost, QStringLiteral("127.0.0.1"));
        ProxyEnvironment env(proxy.address(), "localhost,127.0.0.1");
        FakeService fake(FakeService::Certificate::ProxiedHost);
        TestState::startClient(proxiedUrl(fake), QJ("{'lang':'en'}"));

        const Outcome<UserModel> signedIn = awaitTask(AuthRepoImpel().signIn(student()));
        QCOMPARE(failureMessage(signedIn), QStringLiteral("<success>"));
        const qint64 afterSignIn = proxy.bytesUp();
        QVERIFY(!awaitTask(HomeRepoImpl().getSubjects()).isFailure());
        const qint64 afterList = proxy.bytesUp();
        // Pictures come through their own client, under the same settings.
        std::unique_ptr<QNetworkReply> picture(ImageCache::manager()->get(
            ImageCache::request(proxiedUrl(fake).resolved(QUrl(QStringLiteral("picture.png"))))));
        QTRY_VERIFY(picture->isFinished());
        QCOMPARE(picture->error(), QNetworkReply::ContentNotFoundError);  // the service answered

        QVERIFY(proxy.targets().contains(
            QStringLiteral("%1:%2").arg(FakeService::kProxiedHost).arg(fake.port())));
        QVERIFY(afterSignIn > 0);
        QVERIFY(afterList > afterSignIn);
        QVERIFY(proxy.bytesUp() > afterList);
        QCOMPARE(fake.requestsTo(QStringLiteral("/api/v1/login")).size(), 1);
        QCOMPARE(fake.requestsTo(QStringLiteral("/api/v1/subjects/user")).size(), 1);
    }

    // Without a proxy, or for a host that no_proxy names, requests go direct: to a name only the
    // proxy knows that fails, and the proxy sees nothing.
    void directWithoutProxyOrForNoProxyHosts_data() {
        QTest::addColumn<bool>("httpsProxy");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::newRow("no proxy set") << false << QByteArray();
        QTest::newRow("no_proxy names the host") << true << QByteArray("service.orvane.test");
        QTest::newRow("no_proxy names the domain")
            << true << QByteArray("example.org,.orvane.test");
    }
    void directWithoutProxyOrForNoProxyHosts() {
        QFETCH(bool, httpsProxy);
        QFETCH(QByteArray, noProxy);
        ConnectProxy proxy;
        proxy.addHost(FakeService::kProxiedHost, QStringLiteral("127.0.0.1"));
        ProxyEnvironment env(httpsProxy ? proxy.address() : QByteArray(), noProxy);
        FakeService fake(FakeService::Certificate::ProxiedHost);
        TestState::startClient(proxiedUrl(fake), QJ("{'lang':'en'}"));
        const Outcome<UserModel> outcome = awaitTask(AuthRepoImpel().signIn(student()));
        QCOMPARE(failureMessage(outcome), Localization::text("failure.dio.connection_error"));
        QVERIFY(proxy.targets().isEmpty());
        QVERIFY(fake->seenRequests().isEmpty());
    }

    // The service on this machine is reached direct even while a proxy is set, and works.
    void loopbackServiceGoesDirect() {
        ConnectProxy proxy;
        ProxyEnvironment env(proxy.address(), {});
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'en'}"));
        QCOMPARE(failureMessage(awaitTask(AuthRepoImpel().signIn(student()))),
                 QStringLiteral("<success>"));
        QVERIFY(proxy.targets().isEmpty());
    }

    // The lesson's bytes come through the program's HTTP client, which takes the proxy; the player
    // reads them from the stream's server on this machine, which it reaches direct, although
    // `http_proxy` names a proxy that goes nowhere and `no_proxy` does not name 127.0.0.1.
    void videoStreamTakesTheProxyAndThePlayerGoesDirect() {
        MediaFacility::ready();
        QMediaPlayer player;
        if (!player.isAvailable()) {
            QSKIP("No media backend (scripts/setup installs GStreamer and Qt's plugin).");
        }
        ConnectProxy proxy;
        proxy.addHost(FakeService::kProxiedHost, QStringLiteral("127.0.0.1"));
        const QByteArray nowhere =
            "http://127.0.0.1:" + QByteArray::number(FakeService::closedPort());
        ProxyEnvironment env(proxy.address(), {}, nowhere);
        FakeService fake(FakeService::Certificate::ProxiedHost);
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'en'}"));
        QTemporaryDir cache;
        LessonStream stream(proxiedUrl(fake)
                                .resolved(QUrl(QStringLiteral("/storage/videos/lesson.webm")))
                                .toString(),
                            nullptr, cache.path());
        QVideoSink sink;
        player.setVideoSink(&sink);
        player.setSource(stream.playerUrl());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 15000);
        QCOMPARE(player.error(), QMediaPlayer::NoError);
        QVERIFY(proxy.targets().contains(
            QStringLiteral("%1:%2").arg(FakeService::kProxiedHost).arg(fake.port())));
        QVERIFY(!fake.requestsTo(QStringLiteral("/storage/videos/lesson.webm")).isEmpty());
        player.stop();
    }

    // The proxy only relays bytes: a certificate the program does not trust is refused through the
    // tunnel as on a direct connection, and nothing reaches the service.
    void certificatesAreCheckedThroughTheProxy_data() {
        QTest::addColumn<FakeService::Certificate>("certificate");
        QTest::newRow("self-signed") << FakeService::Certificate::Untrusted;
        QTest::newRow("for another host") << FakeService::Certificate::WrongHost;
        QTest::newRow("unknown authority") << FakeService::Certificate::UnknownAuthority;
    }
    void certificatesAreCheckedThroughTheProxy() {
        QFETCH(FakeService::Certificate, certificate);
        ConnectProxy proxy;
        proxy.addHost(FakeService::kProxiedHost, QStringLiteral("127.0.0.1"));
        ProxyEnvironment env(proxy.address(), {});
        FakeService fake(certificate);
        TestState::startClient(proxiedUrl(fake), QJ("{'lang':'en'}"));
        const Outcome<UserModel> outcome = awaitTask(AuthRepoImpel().signIn(student()));
        QCOMPARE(failureMessage(outcome), Localization::text("failure.dio.connection_error"));
        QCOMPARE(
            proxy.targets(),
            QStringList{QStringLiteral("%1:%2").arg(FakeService::kProxiedHost).arg(fake.port())});
        QVERIFY(proxy.bytesUp() > 0);
        QVERIFY(fake->seenRequests().isEmpty());
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
    }
};

QTEST_MAIN(ProxyTest)
#include "proxy_test.moc"
