#include "app_startup.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/image_cache.h"
#include "support/app_process.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kChild = "--quit-after-requests";

// What the program does between a sign-in and its exit, as a process of its own so that the
// application object really goes: requests over TLS leave connections open in both network
// clients, then the exit closes them.
int quitAfterRequests(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestState::prepareApplication();
    {
        FakeService fake;
        TestState::startClient(fake.baseUrl());
        const DioResponse answer = awaitTask(DioHelper::get(QStringLiteral("subjects")));
        std::printf("service answered %d\n", answer.statusCode);
        // The picture loader's own client keeps a connection open too.
        std::unique_ptr<QNetworkReply> picture(ImageCache::manager()->get(
            ImageCache::request(fake.baseUrl().resolved(QUrl(QStringLiteral("missing.png"))))));
        (void)QTest::qWaitFor([&picture] { return picture->isFinished(); }, 10000);
        std::printf("picture loader answered %d\n",
                    picture->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        std::fflush(stdout);
        picture.reset();
        // As main() does once its event loop has ended; the service stays up meanwhile, as a
        // real one would.
        AppStartup::closeNetwork();
    }
    return 0;
}

}  // namespace

class NetworkTeardownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every quit after a sign-in used to print "QObject::connect(QObject, Unknown): invalid
    // nullptr parameter": the TLS sockets closed while the application object was going.
    void quitAfterRequestsIsQuiet() {
        AppProcess child(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChild)});
        QVERIFY(child.start());
        QVERIFY(child.waitForExit());
        const QString output = child.output();
        QVERIFY2(!child.crashed() && child.exitCode() == 0, qPrintable(output));
        // Both answered over TLS (no status: no connection was made).
        QVERIFY2(output.contains(QLatin1String("service answered")) &&
                     output.contains(QLatin1String("picture loader answered")) &&
                     !output.contains(QLatin1String("answered 0")),
                 qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("invalid nullptr parameter")), qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("QObject::")), qPrintable(output));
    }
};

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], kChild) == 0) {
        return quitAfterRequests(argc, argv);
    }
    QApplication app(argc, argv);
    NetworkTeardownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "network_teardown_test.moc"
