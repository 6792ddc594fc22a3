/*
 * Tests WindowGeometry: how resolve() judges a saved placement against a list of screen areas, the
 * minimum size chosen for a given screen, how read() rejects malformed JSON, and a write/read
 * round trip. The last test attaches WindowGeometry to real widgets over two runs. The first run
 * saves on close, the second restores, and a third shows that a placement off every screen falls
 * back to the default size.
 */
#include "core/helper/window_geometry.h"
#include "support/test_state.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using Placement = WindowGeometry::Placement;
// Lets std::optional<Placement> be used as a QTest data column type.
Q_DECLARE_METATYPE(std::optional<Placement>)

namespace {

// Both are available areas, not full screens. The right monitor starts where the laptop ends, at x
// 1920.
const QRect kLaptop(0, 0, 1920, 1040);  // primary screen, a panel at the bottom
const QRect kRightMonitor(1920, 0, 2560, 1440);

}  // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }

    void resolve_data() {
        QTest::addColumn<std::optional<Placement>>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<std::optional<Placement>>("expected");
        const QList<QRect> one{kLaptop};
        const QList<QRect> two{kLaptop, kRightMonitor};
        // A 500x800 window at (100,80) that fits well inside the laptop area.
        const Placement normal{QRect(100, 80, 500, 800), false};

        QTest::newRow("nothing saved")
            << std::optional<Placement>() << one << std::optional<Placement>();
        QTest::newRow("on screen") << std::optional(normal) << one << std::optional(normal);
        QTest::newRow("maximised stays maximised")
            << std::optional(Placement{normal.geometry, true}) << one
            << std::optional(Placement{normal.geometry, true});
        // Spans x 1700 to 2200, so 220 px of its width are still on the 1920-wide screen. It is
        // kept unchanged, not moved.
        QTest::newRow("half off the right edge, grip still visible")
            << std::optional(Placement{QRect(1700, 100, 500, 800), false}) << one
            << std::optional(Placement{QRect(1700, 100, 500, 800), false});
        // Starts at x 2400, past the laptop's right edge at 1920. With only the laptop left,
        // nothing is returned.
        QTest::newRow("on a monitor that was unplugged")
            << std::optional(Placement{QRect(2400, 200, 500, 800), false}) << one
            << std::optional<Placement>();
        QTest::newRow("on the second monitor")
            << std::optional(Placement{QRect(2400, 200, 500, 800), false}) << two
            << std::optional(Placement{QRect(2400, 200, 500, 800), false});
        // Rejected even though most of the window is on screen, because its top edge at -300 is
        // above y 0.
        QTest::newRow("title bar above the screen")
            << std::optional(Placement{QRect(100, -300, 500, 800), false}) << one
            << std::optional<Placement>();
        // Spans 1900 to 2400, which leaves only 20 px on the laptop. That is too little to grab,
        // so nothing is returned.
        QTest::newRow("only a sliver left on screen")
            << std::optional(Placement{QRect(1900, 100, 500, 800), false}) << one
            << std::optional<Placement>();
        QTest::newRow("far away") << std::optional(Placement{QRect(-90000, 90000, 500, 800), false})
                                  << two << std::optional<Placement>();
        QTest::newRow("smaller than the minimum")
            << std::optional(Placement{QRect(100, 100, 200, 150), false}) << one
            << std::optional<Placement>();
        // A 2500x1600 window on a 1920x1040 area comes back as exactly kLaptop: its size is
        // clamped to the area and its corner moved to (0,0).
        QTest::newRow("larger than the screen now: shrunk and pulled inside")
            << std::optional(Placement{QRect(300, 50, 2500, 1600), false}) << one
            << std::optional(Placement{kLaptop, false});
        QTest::newRow("no screens")
            << std::optional(normal) << QList<QRect>() << std::optional<Placement>();
    }

    void resolve() {
        QFETCH(std::optional<Placement>, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(std::optional<Placement>, expected);
        const std::optional<Placement> got = WindowGeometry::resolve(saved, screens);
        // Compares presence first, so the fields are read only when both sides hold a value.
        QCOMPARE(got.has_value(), expected.has_value());
        if (got) {
            QCOMPARE(got->geometry, expected->geometry);
            QCOMPARE(got->maximized, expected->maximized);
        }
    }

    void minimumSizeFitsSmallScreens() {
        // The expected values: a roomy screen and an empty size both give kMinimumSize, and a
        // 1024x500 screen gives 360x500.
        QCOMPARE(WindowGeometry::minimumSizeFor(QSize(1920, 1040)), WindowGeometry::kMinimumSize);
        QCOMPARE(WindowGeometry::minimumSizeFor(QSize(1024, 500)), QSize(360, 500));
        QCOMPARE(WindowGeometry::minimumSizeFor(QSize()), WindowGeometry::kMinimumSize);
    }

    // Each row breaks the file in exactly one way: its syntax, its shape, a type, an integer
    // range, a missing key, a non-positive size, or a flag that is not a boolean.
    void brokenFilesReadAsNothing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("x=1 y=2");
        QTest::newRow("cut short") << TestState::json("{'x': 10, 'y': 2");
        QTest::newRow("an array") << QByteArray("[10, 20, 400, 600]");
        QTest::newRow("text width")
            << TestState::json("{'x': 10, 'y': 20, 'width': '400', 'height': 600}");
        QTest::newRow("real x") << TestState::json(
            "{'x': 10.5, 'y': 20, 'width': 400, 'height': 600}");
        QTest::newRow("height missing") << TestState::json("{'x': 10, 'y': 20, 'width': 400}");
        QTest::newRow("zero width")
            << TestState::json("{'x': 10, 'y': 20, 'width': 0, 'height': 600}");
        QTest::newRow("negative height")
            << TestState::json("{'x': 10, 'y': 20, 'width': 400, 'height': -600}");
        QTest::newRow("beyond int")
            << TestState::json("{'x': 99999999999, 'y': 20, 'width': 400, 'height': 600}");
        QTest::newRow("maximised not a boolean")
            << TestState::json("{'x': 1, 'y': 2, 'width': 400, 'height': 600, 'maximized': 1}");
    }

    void brokenFilesReadAsNothing() {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("window.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // Each broken file reads as an empty optional, never as a partial placement.
        QVERIFY(!WindowGeometry::read(path));
    }

    void writeThenReadGivesThePlacementBack() {
        QTemporaryDir dir;
        // The nested folder does not exist yet, so write() has to create it. Reading before
        // writing shows that a missing file also reads as nothing.
        const QString path = dir.filePath(QStringLiteral("nested/window.json"));
        QVERIFY(!WindowGeometry::read(path));
        // A negative x, as on a monitor left of the primary one, and maximized set to true must
        // both survive the round trip.
        const Placement placement{QRect(-1200, 35, 640, 900), true};
        QVERIFY(WindowGeometry::write(path, placement));
        QCOMPARE(WindowGeometry::read(path), std::optional(placement));
    }

    void windowKeepsItsPlaceBetweenRuns() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("window.json"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize fallback(380, 600);
        QRect moved;
        {
            QWidget window;
            auto* geometry = new WindowGeometry(&window, fallback, path);
            // With no file yet, the widget gets the fallback size, and its minimum follows the
            // primary screen's available size.
            QCOMPARE(geometry->placed().size(), fallback);
            QCOMPARE(window.size(), fallback);
            QCOMPARE(window.minimumSize(), WindowGeometry::minimumSizeFor(screen.size()));
            window.show();
            moved = QRect(screen.topLeft() + QPoint(20, 30), QSize(400, 570));
            // Moving the window and then closing it is what saves the placement that the read
            // below compares against.
            window.setGeometry(moved);
            QVERIFY(window.close());
        }
        QCOMPARE(WindowGeometry::read(path), std::optional(Placement{moved, false}));
        {
            QWidget window;
            auto* geometry = new WindowGeometry(&window, fallback, path);
            // The second window is restored to the moved rectangle, including its position.
            QCOMPARE(geometry->placed(), moved);
            QCOMPARE(window.geometry(), moved);
        }
        // A placement off every screen brings back the default size.
        QVERIFY(WindowGeometry::write(
            path, Placement{screen.translated(screen.width() * 3, 0).adjusted(0, 0, -10, -10)}));
        QWidget window;
        new WindowGeometry(&window, fallback, path);
        // The off-screen rectangle is three screen widths to the right and 10 px smaller. Its
        // maximized flag is left false.
        QCOMPARE(window.size(), fallback);
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "window_geometry_test.moc"
