/*
 * Checks how AppSize turns lengths from a 375 by 768 design frame into lengths for the real
 * window. Widths scale with the window's width and heights with its height. Sizes take the smaller
 * of the two scalings, truncated. The tests fix a window size first, and cleanup resets it so no
 * size carries into the next test. Insets are checked against getWidth and getHeight, so their
 * expected values follow the same scaling.
 */
#include "core/style/app_size.h"

#include <QTest>

// Registers PaddingArgs so it can be a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(AppSize::PaddingArgs)

class AppSizeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // windowSizeIsTakenOnce depends on this reset, because its first capture only counts if no
    // size is held yet.
    void cleanup() { AppSize::resetForTests(); }

    void scaling_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("size");
        QTest::newRow("design frame") << QSizeF(375, 768) << 16.0 << 16.0 << 16.0 << 16.0;
        QTest::newRow("design frame, odd length") << QSizeF(375, 768) << 7.0 << 7.0 << 7.0 << 7.0;
        // At 1280x720 the height scale, 720/768 = 0.9375, is the smaller one, so the size follows
        // it: 16 gives 15.
        QTest::newRow("1280x720, 16")
            << QSizeF(1280, 720) << 16.0 << 16.0 * 1280 / 375 << 15.0 << 15.0;
        // 20 * 0.9375 = 18.75, and the size drops the fraction to 18 rather than rounding up to
        // 19.
        QTest::newRow("1280x720, 20 truncated")
            << QSizeF(1280, 720) << 20.0 << 20.0 * 1280 / 375 << 18.75 << 18.0;
        QTest::newRow("1280x720, 12 truncated")
            << QSizeF(1280, 720) << 12.0 << 12.0 * 1280 / 375 << 11.25 << 11.0;
        QTest::newRow("1280x720, 42 not rounded")
            << QSizeF(1280, 720) << 42.0 << 42.0 * 1280 / 375 << 39.375 << 39.0;
        // Here the width scale is the smaller one: 16 * 360/375 = 15.36, which truncates to 15.
        QTest::newRow("360x800, width smaller")
            << QSizeF(360, 800) << 16.0 << 15.36 << 16.0 * 800 / 768 << 15.0;
    }
    void scaling() {
        QFETCH(QSizeF, window);
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, size);
        AppSize::setWindowSizeForTests(window);
        QCOMPARE(AppSize::getWidth(x), width);
        QCOMPARE(AppSize::getHeight(x), height);
        QCOMPARE(AppSize::getSize(x), size);
    }

    void widthOf16In1280IsNotRounded() {
        AppSize::setWindowSizeForTests(QSizeF(1280, 720));
        // 16 * 1280 / 375 = 54.6133…, so widths keep their fractional pixels.
        QVERIFY(qAbs(AppSize::getWidth(16) - 54.6133) < 1e-3);
    }

    void padding_data() {
        QTest::addColumn<AppSize::PaddingArgs>("args");
        QTest::addColumn<double>("sides");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        // When vertical is set, it overrides all for the top and bottom.
        QTest::newRow("vertical beats all")
            << AppSize::PaddingArgs{.all = 16, .vertical = 8} << 16.0 << 8.0 << 8.0;
        QTest::newRow("all beats top")
            << AppSize::PaddingArgs{.all = 16, .top = 4} << 16.0 << 16.0 << 16.0;
        // A lone top leaves bottom at 0, since neither all nor vertical fills it.
        QTest::newRow("top alone leaves bottom 0")
            << AppSize::PaddingArgs{.horizontal = 16, .top = 43} << 16.0 << 43.0 << 0.0;
        QTest::newRow("horizontal beats all for the sides")
            << AppSize::PaddingArgs{.all = 10, .horizontal = 4} << 4.0 << 10.0 << 10.0;
        QTest::newRow("nothing") << AppSize::PaddingArgs{} << 0.0 << 0.0 << 0.0;
    }
    void padding() {
        QFETCH(AppSize::PaddingArgs, args);
        QFETCH(double, sides);
        QFETCH(double, top);
        QFETCH(double, bottom);
        // A frame that is not the design frame, so widths and heights scale differently.
        AppSize::setWindowSizeForTests(QSizeF(1280, 720));
        const AppInsets insets = AppSize::padding(args);
        // The start and end come from the sides value scaled by width; the top and bottom are
        // scaled by height.
        QCOMPARE(insets.start, AppSize::getWidth(sides));
        QCOMPARE(insets.end, AppSize::getWidth(sides));
        QCOMPARE(insets.top, AppSize::getHeight(top));
        QCOMPARE(insets.bottom, AppSize::getHeight(bottom));
    }

    void paddingWithoutArgumentsAndMargin() {
        AppSize::setWindowSizeForTests(QSizeF(1280, 720));
        const AppInsets none = AppSize::padding();
        QCOMPARE(none.start + none.top + none.end + none.bottom, 0.0);
        // With no arguments, margin gives 16 scaled by width on both sides and nothing at the top
        // or bottom.
        const AppInsets margin = AppSize::margin();
        QCOMPARE(margin.start, AppSize::getWidth(16));
        QCOMPARE(margin.end, AppSize::getWidth(16));
        QCOMPARE(margin.top, 0.0);
        QCOMPARE(margin.bottom, 0.0);
    }

    void windowSizeIsTakenOnce() {
        AppSize::captureWindowSize(QSizeF(375, 768));
        QCOMPARE(AppSize::getWidth(16), 16.0);
        // A later resize (announced or not) changes nothing.
        AppSize::captureWindowSize(QSizeF(1280, 720));
        QCOMPARE(AppSize::getWidth(16), 16.0);
        QCOMPARE(AppSize::getHeight(16), 16.0);
    }
};

QTEST_MAIN(AppSizeTest)
#include "app_size_test.moc"
