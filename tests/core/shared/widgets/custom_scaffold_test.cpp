#include "core/shared/widgets/custom_scaffold.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/shared/widgets/no_internet_screen.h"
#include "core/style/app_size.h"
#include "support/fake_connectivity_monitor.h"
#include "support/test_state.h"

#include <QPointer>
#include <QTest>

namespace {

// A report written as letters, one per kind in order: W wired, F wireless, V vpn, N none; an
// empty text is an empty report.
ConnectionKinds kindsOf(const QString& letters) {
    ConnectionKinds kinds;
    for (const QChar letter : letters) {
        switch (letter.toLatin1()) {
            case 'W':
                kinds << ConnectionKind::Wired;
                break;
            case 'F':
                kinds << ConnectionKind::Wireless;
                break;
            case 'V':
                kinds << ConnectionKind::Vpn;
                break;
            default:
                kinds << ConnectionKind::None;
                break;
        }
    }
    return kinds;
}

}  // namespace

// The connectivity frame with a content that counts how often it is built.
class CustomScaffoldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }
    void cleanup() { FakeConnectivityMonitor::uninstall(); }

    void showsTheContentOnlyWhileConnected_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("builds");
        QTest::newRow("connected at open") << "W" << false << QStringList{} << true << 1;
        QTest::newRow("offline at open: built, then replaced")
            << "N" << false << QStringList{} << false << 1;
        QTest::newRow("empty report means offline")
            << "W" << false << QStringList{""} << false << 1;
        QTest::newRow("back online builds anew")
            << "W" << false << QStringList{"N", "W"} << true << 2;
        QTest::newRow("wireless first counts, whatever follows")
            << "W" << false << QStringList{"", "FN"} << true << 2;
        QTest::newRow("none first counts as offline")
            << "W" << false << QStringList{"NW"} << false << 1;
        QTest::newRow("another connected kind keeps the content")
            << "W" << false << QStringList{"W", "V", "F"} << true << 1;
        QTest::newRow("offline twice, one notice")
            << "W" << false << QStringList{"N", ""} << false << 1;
        QTest::newRow("failed check keeps the content")
            << "N" << true << QStringList{} << true << 1;
        QTest::newRow("failed check, later reports still apply")
            << "N" << true << QStringList{"N", "W"} << true << 2;
    }
    void showsTheContentOnlyWhileConnected() {
        QFETCH(QString, initial);
        QFETCH(bool, checkFails);
        QFETCH(QStringList, reports);
        QFETCH(bool, connected);
        QFETCH(int, builds);

        // The check is answered at once: only the factory's monitor can be told to fail first.
        ConnectivityMonitor::setFactoryForTests([initial, checkFails] {
            auto monitor = std::make_unique<FakeConnectivityMonitor>(kindsOf(initial));
            monitor->setCheckFails(checkFails);
            s_monitor = monitor.get();
            return std::unique_ptr<ConnectivityMonitor>(std::move(monitor));
        });
        int built = 0;
        CustomScaffold scaffold(
            [&built] {
                ++built;
                auto content = std::make_unique<QWidget>();
                content->setObjectName(QStringLiteral("content%1").arg(built));
                return content;
            },
            QStringLiteral("Title"));
        scaffold.resize(375, 768);
        scaffold.show();
        QPointer<QWidget> first = scaffold.content();
        for (const QString& report : reports) {
            s_monitor->report(kindsOf(report));
        }

        QCOMPARE(scaffold.isConnected(), connected);
        QCOMPARE(built, builds);
        QCOMPARE(scaffold.content() != nullptr, connected);
        QCOMPARE(scaffold.noInternetScreen() != nullptr, !connected);
        QCOMPARE(scaffold.findChildren<NoInternetScreen*>().size(), connected ? 0 : 1);
        if (connected) {
            QVERIFY(scaffold.content()->isVisible());
            QCOMPARE(scaffold.content()->objectName(), QStringLiteral("content%1").arg(builds));
        } else {
            // The content and everything it owned are gone, not merely hidden.
            QVERIFY(first.isNull());
            QVERIFY(scaffold.noInternetScreen()->isVisible());
        }
        // The title bar is the navigator's, drawn from the screen's title, in both cases.
        QCOMPARE(scaffold.windowTitle(), QStringLiteral("Title"));
        QVERIFY(scaffold.property(NavigatorTitleBar::kCentredTitle).toBool());
    }

    void noTitleBarWhenNoneIsGiven() {
        FakeConnectivityMonitor::install({ConnectionKind::Wired});
        CustomScaffold scaffold([] { return std::make_unique<QWidget>(); });
        QVERIFY(scaffold.windowTitle().isEmpty());
        QVERIFY(!scaffold.property(NavigatorTitleBar::kCentredTitle).toBool());
    }

private:
    static inline QPointer<FakeConnectivityMonitor> s_monitor;
};

QTEST_MAIN(CustomScaffoldTest)
#include "custom_scaffold_test.moc"
