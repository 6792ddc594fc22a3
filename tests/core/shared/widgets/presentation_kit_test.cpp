/*
 * Tests the shared presentation kit: theme colours read from the cache, the shimmer clock behind
 * loading placeholders, the busy state and drawing of buttons, the required validator and text
 * fields, icon tinting, how image paths are sorted into sources and what failures show, the error
 * panel's reload taps, and toast notices over dialogs. Each test function starts after
 * TestState::reset, a 375x768 window size for AppSize and CacheHelper::init, so a theme stored by
 * one function is not seen by the next one. Many checks grab a widget into an image and read
 * single pixels, scaling logical points by the image's device pixel ratio.
 */
#include "core/constant/app_icons.h"
#include "core/constant/app_images.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/custom_icon.h"
#include "core/shared/widgets/dialog_barrier.h"
#include "core/shared/widgets/image_widget.h"
#include "core/shared/widgets/loading_widget.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/reload_chip.h"
#include "core/shared/widgets/skeleton.h"
#include "core/shared/widgets/toast_host.h"
#include "core/shared/widgets/toast_notice.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/validators/app_validators.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Registered so these types can be used as QTest data columns.
Q_DECLARE_METATYPE(ImageWidget::Source)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Stores the theme under the "theme" key and waits for the save, so AppColors sees it on the very
// next line.
void storeTheme(const char* theme) {
    awaitTask(CacheHelper::save(QStringLiteral("theme"), QString::fromUtf8(theme)));
}

}  // namespace

class PresentationKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        TestState::reset();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        awaitTask(CacheHelper::init());
    }
    void cleanupTestCase() { TestState::reset(); }

    void colours_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark") << "dark" << true;
        // Only the exact, lower-case "dark" selects the dark colours; a capital, a trailing blank
        // or an empty value all give the light ones.
        QTest::newRow("capitalised is not dark") << "Dark" << false;
        QTest::newRow("trailing blank is not dark") << "dark " << false;
        QTest::newRow("empty") << "" << false;
    }
    void colours() {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        storeTheme(stored.toUtf8().constData());
        QCOMPARE(AppColors::isDark(), dark);
        QCOMPARE(AppColors::primary().rgba(), dark ? 0xFFC79C6Bu : 0xFF2E3192u);
        QCOMPARE(AppColors::buttonLabel().rgba(), dark ? 0xFFE3E3E3u : 0xFFFFFFFFu);
        QCOMPARE(AppColors::iconPrimary().rgba(), dark ? 0xFFD6D9E1u : 0xFF17263Cu);
        // buttonPrimary has one value in both themes, unlike the three colours above it.
        QCOMPARE(AppColors::buttonPrimary().rgba(), 0xFF2E3192u);
    }

    // The shimmer's clock wakes the process 60 times a second: it must run only while a
    // placeholder is on screen.
    void shimmerClockRunsOnlyWhilePlaceholdersShow() {
        // One shared clock for every placeholder; it must be stopped at the start, so no earlier
        // test may leave a LoadingWidget showing.
        Skeleton& skeleton = Skeleton::instance();
        QVERIFY(!skeleton.running());
        QWidget page;
        page.resize(200, 200);
        auto* first = new LoadingWidget(&page);
        auto* second = new LoadingWidget(&page);
        QVERIFY(!skeleton.running());  // made, not shown
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(skeleton.running());
        first->hide();
        QVERIFY(skeleton.running());  // the second still shows
        // The first placeholder is hidden, so deleting the second leaves none on screen and the
        // clock stops.
        delete second;
        QVERIFY(!skeleton.running());
        first->show();
        QVERIFY(skeleton.running());
        page.hide();  // hiding an ancestor hides the placeholder too
        QVERIFY(!skeleton.running());
        page.show();
        QVERIFY(skeleton.running());
        delete first;
        QVERIFY(!skeleton.running());
    }

    void busyButtonIgnoresTapsAndDropsItsBorder() {
        CustomButton button(QStringLiteral("Go"));
        button.resize(200, button.height());
        button.setColor(QColor(Qt::blue));
        button.setBorderColor(QColor(Qt::red));
        QSignalSpy taps(&button, &CustomButton::clicked);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Middle of the top row in logical pixels. grab() gives an image at device resolution, so
        // the point is scaled at each use: width 200 at ratio 2 reads pixel (200, 0).
        const QPoint topEdge(button.width() / 2, 0);

        button.setLoading(true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(taps.count(), 0);
        QImage busy = button.grab().toImage();
        // While busy, the top edge shows AppColors::inputPlaceholder, not the red border set
        // above.
        QCOMPARE(busy.pixelColor(topEdge * busy.devicePixelRatio()).rgb(),
                 AppColors::inputPlaceholder().rgb());

        button.setLoading(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(taps.count(), 1);
        QImage idle = button.grab().toImage();
        const QColor edge = idle.pixelColor(topEdge * idle.devicePixelRatio());
        // A range rather than one exact value, so an antialiased red edge still passes; the
        // colour's name is printed if it fails.
        QVERIFY2(edge.red() > 200 && edge.blue() < 60, qPrintable(edge.name()));
    }

    void buttonDefaultsToIndigoInBothLooks_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void buttonDefaultsToIndigoInBothLooks() {
        QFETCH(QString, stored);
        storeTheme(stored.toUtf8().constData());
        CustomButton button(QStringLiteral("Go"));
        button.resize(200, button.height());
        const QImage image = button.grab().toImage();
        const QPoint inside(button.width() / 2, 2);
        // The same value that colours() expects for buttonPrimary in both themes, read at (100, 2)
        // inside the fill, in light and in dark.
        QCOMPARE(image.pixelColor(inside * image.devicePixelRatio()).rgba(), 0xFF2E3192u);
    }

    void longButtonTextIsOneLineWithAnEllipsis() {
        // 200 'w' characters, far wider than the 200-pixel button.
        CustomButton button(QString(200, QLatin1Char('w')));
        button.resize(200, button.height());
        const QString shown = button.shownText();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(!shown.contains(QLatin1Char('\n')));
        // The elided text, measured with the button's own font, must fit the width.
        QVERIFY(QFontMetrics(button.font()).horizontalAdvance(shown) <= button.width());
    }

    void requiredValidator_data() {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("fails");
        QTest::newRow("absent") << std::optional<QString>() << true;
        QTest::newRow("empty") << std::optional<QString>(QString()) << true;
        // A single blank passes, so the validator does not trim its input; only an absent or empty
        // value fails.
        QTest::newRow("one blank") << std::optional<QString>(QStringLiteral(" ")) << false;
        QTest::newRow("text") << std::optional<QString>(QStringLiteral("a")) << false;
    }
    void requiredValidator() {
        QFETCH(std::optional<QString>, value);
        QFETCH(bool, fails);
        const std::optional<QString> error = AppValidators::required(value);
        QCOMPARE(error.has_value(), fails);
        if (fails) {
            // The exact Arabic message is compared; its text must match the validator's string
            // character for character.
            QCOMPARE(*error, QStringLiteral("هذا الحقل مطلوب"));
        }
    }

    void fieldWithoutSuffixOrHint() {
        // No hint and no suffix icon: the field must create no suffix icon child and leave its
        // placeholder empty.
        CustomFieldText field({.label = QStringLiteral("Name"),
                               .hint = std::nullopt,
                               .prefixIcon = AppIcons::user,
                               .suffixIcon = std::nullopt,
                               .validator = AppValidators::required});
        QVERIFY(!field.findChild<CustomIcon*>(QStringLiteral("fieldSuffixIcon")));
        QVERIFY(field.lineEdit()->placeholderText().isEmpty());
        // Fails while the field is empty and puts the validator's message into the "fieldError"
        // label.
        QVERIFY(!field.validate());
        QCOMPARE(field.findChild<QLabel*>(QStringLiteral("fieldError"))->text(),
                 QStringLiteral("هذا الحقل مطلوب"));
        field.setText(QStringLiteral(" "));
        QVERIFY(field.validate());
    }

    void suffixIconTapIsReported() {
        CustomFieldText field({.label = QStringLiteral("Password"),
                               .prefixIcon = AppIcons::lock,
                               .suffixIcon = AppIcons::eyeOpen,
                               .obscureText = true});
        QSignalSpy taps(&field, &CustomFieldText::suffixTapped);
        QTest::mouseClick(field.suffixIconWidget(), Qt::LeftButton);
        QCOMPARE(taps.count(), 1);
        // The tap is only reported: the field itself leaves the echo mode as Password.
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
    }

    void iconTintReplacesColoursAndKeepsShape() {
        // Same icon at 48x48, once in its own colours and once tinted red.
        CustomIcon own(AppIcons::user, 48, 48, std::nullopt, true);
        CustomIcon tinted(AppIcons::user, 48, 48, QColor(Qt::red), false);
        const QImage a = own.render().convertToFormat(QImage::Format_ARGB32);
        const QImage b = tinted.render().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb original = a.pixel(x, y);
                const QRgb tint = b.pixel(x, y);
                // Tinting changes colour only, never alpha, so the shape is kept pixel by pixel.
                QCOMPARE(qAlpha(tint), qAlpha(original));
                // Only fully opaque pixels are compared with exact red; partly transparent edge
                // pixels are checked for alpha alone.
                if (qAlpha(tint) == 255) {
                    ++drawn;
                    QCOMPARE(qRgb(qRed(tint), qGreen(tint), qBlue(tint)), qRgb(255, 0, 0));
                }
            }
        }
        // Stops the loops passing vacuously on an icon that drew nothing.
        QVERIFY(drawn > 0);
    }

    void imageSource_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<ImageWidget::Source>("source");
        using S = ImageWidget::Source;
        QTest::newRow("https svg") << "https://cdn.example/pic.svg" << S::NetworkSvg;
        QTest::newRow("http svg") << "http://cdn.example/pic.svg" << S::NetworkSvg;
        QTest::newRow("SVG in capitals is raster")
            << "https://cdn.example/pic.SVG" << S::NetworkRaster;
        QTest::newRow("network png") << "https://cdn.example/pic.png" << S::NetworkRaster;
        QTest::newRow("ends in svg without a dot") << "https://cdn.example/getsvg" << S::NetworkSvg;
        QTest::newRow("HTTPS in capitals is no address")
            << "HTTPS://cdn.example/pic.svg" << S::AssetSvg;
        QTest::newRow("asset svg") << "assets/svg/onboard1.svg" << S::AssetSvg;
        QTest::newRow(".svg inside another extension") << "assets/svg/pic.svg.png" << S::AssetSvg;
        QTest::newRow(".SVG inside is raster") << "assets/images/pic.SVG.png" << S::AssetRaster;
        QTest::newRow("asset png") << "assets/images/logo.png" << S::AssetRaster;
    }
    void imageSource() {
        QFETCH(QString, image);
        QFETCH(ImageWidget::Source, source);
        QCOMPARE(ImageWidget::sourceOf(image), source);
    }

    void assetPicturesAndTheirFailures() {
        ImageWidget svg(QStringLiteral("assets/svg/onboard1.svg"), 100, 80);
        // An SVG asset is shown at once and gets an accessible name.
        QCOMPARE(svg.display(), ImageWidget::Display::Svg);
        QCOMPARE(svg.accessibleName(), QStringLiteral("Orvane Logo"));

        ImageWidget logo(AppImages::logo, ImageWidget::kFullWidth, 80);
        QCOMPARE(logo.display(), ImageWidget::Display::Raster);

        ImageWidget missing(QStringLiteral("assets/images/missing.png"), 100, 80);
        // A missing asset shows the error picture straight away, with no placeholder step.
        QCOMPARE(missing.display(), ImageWidget::Display::ErrorPicture);
    }

    void networkPictureThatFailsShowsTheErrorPicture() {
        // Nothing listens on port 1: the fetch is refused at once.
        ImageWidget raster(QStringLiteral("http://127.0.0.1:1/pic.png"), 100, 80);
        // A network raster waits on a placeholder, while a network SVG shows nothing during the
        // fetch.
        QCOMPARE(raster.display(), ImageWidget::Display::Placeholder);
        ImageWidget svg(QStringLiteral("http://127.0.0.1:1/pic.svg"), 100, 80);
        QCOMPARE(svg.display(), ImageWidget::Display::Nothing);
        QTRY_COMPARE(raster.display(), ImageWidget::Display::ErrorPicture);
        // An SVG has no replacement picture.
        QTest::qWait(50);
        QCOMPARE(svg.display(), ImageWidget::Display::Nothing);
    }

    void errorPanelReloadsFromAnywhere_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("reload chip") << "reloadChip";
        QTest::newRow("title") << "errorTitle";
        QTest::newRow("description") << "errorDescription";
        QTest::newRow("picture") << "customSvg";
        QTest::newRow("empty corner") << "";
    }
    void errorPanelReloadsFromAnywhere() {
        QFETCH(QString, target);
        CustomError panel;
        panel.resize(375, 768);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy reloads(&panel, &CustomError::reloadRequested);
        if (target.isEmpty()) {
            // A point near the corner, away from every named child.
            QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            auto* child = panel.findChild<QWidget*>(target);
            QVERIFY(child);
            QTest::mouseClick(child, Qt::LeftButton);
        }
        // Exactly one reload per tap, so a child and the panel never both report the same tap.
        QCOMPARE(reloads.count(), 1);
    }

    // A notice is centred at the top of the window, over dialogs too, and announced: an alert
    // named by its message. It never covers a title bar's back control.
    void toastShowsCentredAboveADialog_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("direction");
        QTest::newRow("narrow, right to left") << QSize(375, 768) << int(Qt::RightToLeft);
        QTest::newRow("narrow, left to right") << QSize(375, 768) << int(Qt::LeftToRight);
        QTest::newRow("wide") << QSize(1920, 1080) << int(Qt::LeftToRight);
    }
    void toastShowsCentredAboveADialog() {
        QFETCH(QSize, window);
        QFETCH(int, direction);
        AppSize::setWindowSizeForTests(QSizeF(window));
        TestWindow testWindow;
        ToastHost& host = *testWindow.host();
        host.setLayoutDirection(static_cast<Qt::LayoutDirection>(direction));
        host.resize(window);
        Navigator* frame = testWindow.navigator();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // A screen and then a dialog over it, so the notice below must show above the dialog.
        AppNavigator::remove(std::make_unique<QWidget>());
        AppNavigator::dialog(std::make_unique<QLabel>(QStringLiteral("dialog")));

        // Turns accessibility on before the notice is made, so its accessible role, name and state
        // can be queried.
        QAccessible::setActive(true);
        AppToast::error(QStringLiteral("تعذّر الاتصال"));
        QCOMPARE(host.notices().size(), 1);
        ToastNotice* notice = host.notices().first();
        QCOMPARE(notice->message(), QStringLiteral("تعذّر الاتصال"));
        const int leftGap = notice->geometry().left();
        // right() is inclusive, hence the extra 1: a 375-wide host with a notice from 20 to 354
        // gives gaps of 20 and 20; a difference of 1 is allowed for an odd leftover pixel.
        const int rightGap = host.width() - 1 - notice->geometry().right();
        QVERIFY2(qAbs(leftGap - rightGap) <= 1,
                 qPrintable(QStringLiteral("%1 and %2").arg(leftGap).arg(rightGap)));
        // Near the top: above 40 units of AppSize height.
        QVERIFY(notice->geometry().top() < AppSize::getHeight(40));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(notice);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::AlertMessage);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("تعذّر الاتصال"));
        QVERIFY(!face->state().invisible);
        // Whatever lies under the notice's centre belongs to the notice, not the barrier.
        QWidget* hit = host.childAt(notice->geometry().center());
        QVERIFY(hit == notice || notice->isAncestorOf(hit));

        // Closing removes the notice at once and leaves the dialog open.
        QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
        QVERIFY(host.notices().isEmpty());
        QVERIFY(frame->hasDialog());

        AppToast::success(QStringLiteral("done"));
        QCOMPARE(host.notices().size(), 1);
        // A success notice leaves by itself, within its lifetime plus 2 s of slack.
        QTRY_VERIFY_WITH_TIMEOUT(host.notices().isEmpty(), ToastNotice::kLifetimeMs + 2000);

        // Over a pushed screen the back control stays clear, and so does it when the screen
        // arrives under a notice already shown.
        frame->pop();
        AppToast::error(QStringLiteral("first"));
        AppNavigator::push(std::make_unique<QWidget>());
        AppToast::error(QStringLiteral("second"));
        auto* back = frame->findChild<QToolButton*>(QStringLiteral("navigatorBack"));
        QVERIFY(back && back->isVisible());
        // Moved into host coordinates, the ones notice geometries are given in, so the rectangles
        // can be compared.
        const QRect backRect(back->mapTo(&host, QPoint(0, 0)), back->size());
        QCOMPARE(host.notices().size(), 2);
        for (ToastNotice* shown : host.notices()) {
            QVERIFY2(!shown->geometry().intersects(backRect), qPrintable(shown->message()));
        }
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }
};

QTEST_MAIN(PresentationKitTest)
#include "presentation_kit_test.moc"
