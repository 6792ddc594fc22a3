/*
 * Checks WindowGeometry's placement rules as plain functions over fixed screen rectangles, then
 * its JSON file, and finally a widget it is attached to. resolve decides where a saved placement
 * reopens. worthSaving decides whether a closing window's rectangle may replace the saved one.
 * firstPlacement and minimumSizeFor size a window when nothing is saved. read and write work only
 * on files in temporary folders, so the user's own file is never touched; only the last test lets
 * a WindowGeometry save on close and read the file back when the next one is constructed.
 */
#include "core/desktop/window_geometry.h"
#include "support/test_state.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using Placement = WindowGeometry::Placement;
// Lets the data columns and QFETCH carry std::optional<Placement>, so "nothing saved" and "nothing
// to place" can be rows of their own.
Q_DECLARE_METATYPE(std::optional<Placement>)

namespace {

// Screens are given as available rectangles in virtual desktop coordinates; the right monitor
// starts where the laptop ends, at x = 1920.
const QRect kLaptop(0, 0, 1920, 1040);  // primary screen, a panel at the bottom
const QRect kRightMonitor(1920, 0, 2560, 1440);

}  // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }

    // Each row gives a saved placement or none, the screens of this start, and what resolve should
    // return. Together they expect a window moved only as far as it takes to bring it onto a
    // screen, shrunk to that screen and grown to the minimum, with maximised kept as saved.
    void resolve_data() {
        QTest::addColumn<std::optional<Placement>>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<std::optional<Placement>>("expected");
        const QList<QRect> one{kLaptop};
        const QList<QRect> two{kLaptop, kRightMonitor};
        const Placement normal{QRect(100, 80, 500, 800), false};

        QTest::newRow("nothing saved")
            << std::optional<Placement>() << one << std::optional<Placement>();
        QTest::newRow("on screen") << std::optional(normal) << one << std::optional(normal);
        QTest::newRow("maximised stays maximised")
            << std::optional(Placement{normal.geometry, true}) << one
            << std::optional(Placement{normal.geometry, true});
        // It reaches x = 2200, past the laptop's 1920, yet it stays as saved because enough of it
        // is still on screen.
        QTest::newRow("half off the right edge, grip still visible")
            << std::optional(Placement{QRect(1700, 100, 500, 800), false}) << one
            << std::optional(Placement{QRect(1700, 100, 500, 800), false});
        // Its right edge is aligned with the laptop's, 1920 - 500 = 1420; y and maximised are
        // kept.
        QTest::newRow("on a monitor that was unplugged: moved onto the one left")
            << std::optional(Placement{QRect(2400, 200, 500, 800), true}) << one
            << std::optional(Placement{QRect(1420, 200, 500, 800), true});
        QTest::newRow("on the second monitor")
            << std::optional(Placement{QRect(2400, 200, 500, 800), false}) << two
            << std::optional(Placement{QRect(2400, 200, 500, 800), false});
        // Only y changes, from -300 to 0, the top of the screen.
        QTest::newRow("title bar above the screen: moved down")
            << std::optional(Placement{QRect(100, -300, 500, 800), false}) << one
            << std::optional(Placement{QRect(100, 0, 500, 800), false});
        // At x = 1900 only 20 pixels are visible, so it is pushed in until its right edge meets
        // 1920, giving x = 1420.
        QTest::newRow("only a sliver left on screen: moved in")
            << std::optional(Placement{QRect(1900, 100, 500, 800), false}) << one
            << std::optional(Placement{QRect(1420, 100, 500, 800), false});
        // The nearest screen is the laptop: x is clamped to 0 and y to 1040 - 800 = 240, which
        // puts its bottom edge on the laptop's.
        QTest::newRow("far away: onto the nearest screen")
            << std::optional(Placement{QRect(-90000, 90000, 500, 800), false}) << two
            << std::optional(Placement{QRect(0, 240, 500, 800), false});
        // Width 3000 is cut to the monitor's 2560 and x is moved to the monitor's left edge at
        // 1920; y = -50 becomes 0, and height 900 already fits.
        QTest::newRow("beyond the second monitor: onto it, shrunk to it")
            << std::optional(Placement{QRect(9000, -50, 3000, 900), false}) << two
            << std::optional(Placement{QRect(1920, 0, 2560, 900), false});
        // 360 x 560 is the same minimum that the 359 and 559 rows of worthSaving imply.
        QTest::newRow("smaller than the minimum: grown to it")
            << std::optional(Placement{QRect(100, 100, 200, 150), false}) << one
            << std::optional(Placement{QRect(100, 100, 360, 560), false});
        // Shrunk to 512 x 384 although that is below the minimum: a screen smaller than the
        // minimum wins over it.
        QTest::newRow("off a small screen and larger than it")
            << std::optional(Placement{QRect(1500, 900, 640, 700), false})
            << QList<QRect>{QRect(0, 0, 512, 384)}
            << std::optional(Placement{QRect(0, 0, 512, 384), false});
        QTest::newRow("larger than the screen now: shrunk and pulled inside")
            << std::optional(Placement{QRect(300, 50, 2500, 1600), false}) << one
            << std::optional(Placement{kLaptop, false});
        // With no screen to place on, resolve returns nothing even when a placement was saved.
        QTest::newRow("no screens")
            << std::optional(normal) << QList<QRect>() << std::optional<Placement>();
    }

    void resolve() {
        QFETCH(std::optional<Placement>, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(std::optional<Placement>, expected);
        const std::optional<Placement> got = WindowGeometry::resolve(saved, screens);
        // The fields are compared one by one, so a failure names the one that differs.
        QCOMPARE(got.has_value(), expected.has_value());
        if (got) {
            QCOMPARE(got->geometry, expected->geometry);
            QCOMPARE(got->maximized, expected->maximized);
        }
    }

    // Neither a window squeezed below the minimum by this start's screens (a small screen at a
    // large scale) nor one off every screen replaces the placement saved before.
    void onlyUsablePlacementsAreWorthSaving_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<bool>("worth");
        const QList<QRect> one{kLaptop};
        QTest::newRow("usual") << QRect(100, 80, 500, 800) << one << true;
        QTest::newRow("exactly the minimum")
            << QRect(QPoint(10, 10), WindowGeometry::kMinimumSize) << one << true;
        // One pixel under the minimum in either direction is enough to refuse it.
        QTest::newRow("too narrow") << QRect(100, 80, 359, 800) << one << false;
        QTest::newRow("too low") << QRect(100, 80, 500, 559) << one << false;
        QTest::newRow("squeezed by a scaled small screen")
            << QRect(0, 0, 512, 384) << QList<QRect>{QRect(0, 0, 512, 384)} << false;
        // x = 5000 lies past the only screen, which ends at 1920.
        QTest::newRow("off every screen") << QRect(5000, 80, 500, 800) << one << false;
        // A rectangle off the top is refused too, even though resolve would move the same
        // rectangle down.
        QTest::newRow("title bar above the screen") << QRect(100, -300, 500, 800) << one << false;
        QTest::newRow("on the second monitor")
            << QRect(2400, 200, 500, 800) << QList<QRect>{kLaptop, kRightMonitor} << true;
        // With an empty screen list only the size is judged.
        QTest::newRow("position not judged") << QRect(5000, 80, 500, 800) << QList<QRect>() << true;
    }
    void onlyUsablePlacementsAreWorthSaving() {
        QFETCH(QRect, geometry);
        QFETCH(QList<QRect>, screens);
        QFETCH(bool, worth);
        QCOMPARE(WindowGeometry::worthSaving(geometry, screens), worth);
    }

    // The first window is landscape and desktop-sized, centred, and never larger than its screen.
    void firstPlacementFitsTheScreen_data() {
        // The rows expect two thirds of the available area, but never less than 960 x 600 and
        // never more than the area, centred with halves rounded down.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // 1280 x 770 has two thirds of only 853 x 513, so the window gets 960 x 600 at ((1280 -
        // 960) / 2, (770 - 600) / 2) = (160, 85).
        QTest::newRow("1280x800 desktop") << QRect(0, 0, 1280, 770) << QRect(160, 85, 960, 600);
        QTest::newRow("full HD with a panel")
            << QRect(0, 0, 1920, 1040) << QRect(320, 173, 1280, 693);
        QTest::newRow("second monitor, 4K")
            << QRect(1920, 0, 3840, 2160) << QRect(2560, 360, 2560, 1440);
        // A tall screen still gets a wide 960 x 600 window, at (60, 660).
        QTest::newRow("portrait monitor") << QRect(0, 0, 1080, 1920) << QRect(60, 660, 960, 600);
        QTest::newRow("small screen") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("scaled small screen") << QRect(0, 0, 512, 384) << QRect(0, 0, 512, 384);
    }
    void firstPlacementFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed = WindowGeometry::firstPlacement(available);
        QCOMPARE(placed, expected);
        // Beyond the exact rectangle, every row also checks the two promises of the test's name:
        // inside the screen and landscape.
        QVERIFY(available.contains(placed));
        QVERIFY(placed.width() >= placed.height());
    }

    void minimumSizeFitsSmallScreens() {
        // A screen that is large enough keeps the full minimum.
        QCOMPARE(WindowGeometry::minimumSizeFor(QSize(1920, 1040)), WindowGeometry::kMinimumSize);
        // 1024 x 500 keeps the minimum width but caps the height at the screen's 500.
        QCOMPARE(WindowGeometry::minimumSizeFor(QSize(1024, 500)), QSize(360, 500));
        // An invalid size gives the plain minimum.
        QCOMPARE(WindowGeometry::minimumSizeFor(QSize()), WindowGeometry::kMinimumSize);
    }

    // Each row breaks one rule of the file: its syntax, its shape, a field's type or a value's
    // range; read must return nothing rather than part of a placement.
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
        // 99999999999 does not fit a 32-bit int.
        QTest::newRow("beyond int")
            << TestState::json("{'x': 99999999999, 'y': 20, 'width': 400, 'height': 600}");
        QTest::newRow("maximised not a boolean")
            << TestState::json("{'x': 1, 'y': 2, 'width': 400, 'height': 600, 'maximized': 1}");
    }

    void brokenFilesReadAsNothing() {
        QFETCH(QByteArray, text);
        // Each row gets a temporary folder of its own, so the real window file is never read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("window.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(!WindowGeometry::read(path));
    }

    void writeThenReadGivesThePlacementBack() {
        QTemporaryDir dir;
        // The nested folder does not exist yet: read finds nothing, and write has to create the
        // folder.
        const QString path = dir.filePath(QStringLiteral("nested/window.json"));
        QVERIFY(!WindowGeometry::read(path));
        // A negative x, as on a monitor to the left of the primary one, and maximised set to true
        // both survive the round trip.
        const Placement placement{QRect(-1200, 35, 640, 900), true};
        QVERIFY(WindowGeometry::write(path, placement));
        QCOMPARE(WindowGeometry::read(path), std::optional(placement));
    }

    // Puts a WindowGeometry attached to a real widget through three starts on the primary screen
    // of the test platform.
    void windowKeepsItsPlaceBetweenRuns() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("window.json"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect first = WindowGeometry::firstPlacement(screen);
        QRect moved;
        {
            QWidget window;
            // Constructing it places the window at once: with no file yet, at firstPlacement of
            // the available area and with the minimum size for that screen.
            auto* geometry = new WindowGeometry(&window, path);
            QCOMPARE(geometry->placed(), first);
            QCOMPARE(window.geometry(), first);
            QCOMPARE(window.minimumSize(), WindowGeometry::minimumSizeFor(screen.size()));
            window.show();
            moved = QRect(screen.topLeft() + QPoint(20, 30), QSize(400, 570));
            // Large enough in both directions to be worth saving.
            window.setGeometry(moved);
            // Closing the window writes its last geometry to the file.
            QVERIFY(window.close());
        }
        QCOMPARE(WindowGeometry::read(path), std::optional(Placement{moved, false}));
        {
            QWidget window;
            auto* geometry = new WindowGeometry(&window, path);
            QCOMPARE(geometry->placed(), moved);
            QCOMPARE(window.geometry(), moved);
            window.show();
            // Squeezed below the minimum, then off every screen: neither is remembered.
            window.setMinimumSize(QSize(1, 1));
            // Only the minimum size lowered just before lets the widget take 300 x 200, a size
            // worthSaving refuses.
            window.resize(300, 200);
            QVERIFY(window.close());
            QCOMPARE(WindowGeometry::read(path), std::optional(Placement{moved, false}));
            window.show();
            // Three screen widths to the right is off the primary screen, so closing leaves the
            // earlier file as it was.
            window.setGeometry(moved.translated(screen.width() * 3, 0));
            QVERIFY(window.close());
            QCOMPARE(WindowGeometry::read(path), std::optional(Placement{moved, false}));
        }
        // A placement off every screen is brought back onto the screen with its size.
        const QRect away = moved.translated(screen.width() * 3, 0);
        // Written straight to the file, because closing the window there would not save it.
        QVERIFY(WindowGeometry::write(path, Placement{away, false}));
        QWidget window;
        new WindowGeometry(&window, path);
        // The size is kept and the position is pulled onto the screen, as resolve does.
        QCOMPARE(window.size(), moved.size());
        QVERIFY(screen.contains(window.geometry()));
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "window_geometry_test.moc"
