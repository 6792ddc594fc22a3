/*
 * Tests the onboarding screen in a 375 by 768 test window: its three pages and texts, stepping
 * through them with the main button, skipping, swiping back in both layout directions, the skip
 * label's focus ring, and how many lines each title takes. Every case starts from reset state with
 * the cache initialised and awaited, then makes a fresh onboarding screen current through
 * AppNavigator::remove. A routesChanged listener copies the "first_use" value each time the route
 * stack changes, so expectSignInOnly can prove the flag was written before navigation rather than
 * after it.
 */
#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/elided_label.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/page_controller.h"
#include "core/shared/widgets/page_view.h"
#include "core/shared/widgets/tap_label.h"
#include "core/style/app_size.h"
#include "features/intro/presentation/onboarding/controllers/onboarding_cubit.h"
#include "features/intro/presentation/onboarding/screens/onboarding_screen.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class OnboardingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // The window size is fixed once for all cases, so width and line-count checks always see
        // the same geometry.
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }
    void init() {
        // The order matters: state is reset and the cache is ready before the window and its
        // screens are built.
        TestState::reset();
        awaitTask(CacheHelper::init());
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        AppNavigator::remove(std::make_unique<OnboardingScreen>());
        // Waiting for exposure means the screen is laid out before it is looked up, clicked or
        // grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window->host()));
        // m_screen is a QPointer, so it turns null once the navigator deletes the screen.
        m_screen = qobject_cast<OnboardingScreen*>(m_navigator->currentScreen());
        QVERIFY(m_screen);
        // Record what the store held when the stack changed.
        connect(m_navigator, &Navigator::routesChanged, this,
                [this] { m_firstUseAtChange = CacheHelper::get(QStringLiteral("first_use")); });
    }
    void cleanup() {
        // Destroying the window takes the navigator and its screens with it. The application-wide
        // direction is then restored, so no case inherits another's.
        m_window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void pagesAndTheirTexts() {
        const QList<OnboardingModel> pages = m_screen->cubit()->pages();
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0].title, QStringLiteral(" تعلّم. تطوّر. أبدع."));
        QCOMPARE(pages[2].image, QStringLiteral("assets/svg/onboard3.svg"));
        QCOMPARE(button()->text(), Localization::text(QStringLiteral("onboarding.next")));
        QCOMPARE(skip()->text(), Localization::text(QStringLiteral("onboarding.skip")));
        QVERIFY(!skip()->text().isEmpty());
    }

    void nextStepsThroughThePagesThenFinishes() {
        OnboardingCubit* cubit = m_screen->cubit();
        // Counts state emissions: one click must emit exactly one state.
        QSignalSpy emitted(cubit, &StateHolderBase::stateEmitted);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(cubit->index(), 1);
        QCOMPARE(emitted.count(), 1);
        // Waiting for the slide to end keeps the next click from landing while the page is still
        // moving.
        QTRY_VERIFY(!cubit->pageController()->isAnimating());
        QCOMPARE(button()->text(), Localization::text(QStringLiteral("onboarding.next")));

        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(cubit->index(), 2);
        QCOMPARE(button()->text(), Localization::text(QStringLiteral("onboarding.start")));
        // On the last page the skip label has no text, and the button reads "start" instead of
        // "next".
        QVERIFY(skip()->text().isEmpty());
        QTRY_VERIFY(!cubit->pageController()->isAnimating());

        // A local QPointer lets the test see the screen being deleted after the navigator moves
        // on.
        QPointer<OnboardingScreen> screen = m_screen;
        QTest::mouseClick(button(), Qt::LeftButton);
        expectSignInOnly();
        QTRY_VERIFY(screen.isNull());
    }

    void skipFinishesFromTheFirstPage() {
        QTest::mouseClick(skip(), Qt::LeftButton);
        expectSignInOnly();
    }

    void emptySkipOnTheLastPageDoesNothing() {
        // jumpTo moves without waiting, which is why index 2 is compared at once rather than with
        // QTRY.
        m_screen->cubit()->pageController()->jumpTo(2);
        QCOMPARE(m_screen->cubit()->index(), 2);
        QTest::mouseClick(skip(), Qt::LeftButton);
        // The short wait gives any queued navigation time to happen before the test checks that
        // nothing did.
        QTest::qWait(50);
        QCOMPARE(m_navigator->currentScreen(), m_screen.data());
        // first_use must be either unset or still true: an empty skip must not mark onboarding as
        // seen.
        QVERIFY(!CacheHelper::get(QStringLiteral("first_use")).has_value() ||
                CacheHelper::get(QStringLiteral("first_use")) == SettingValue(true));
    }

    void swipeBackToTheFirstPage_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void swipeBackToTheFirstPage() {
        QFETCH(Qt::LayoutDirection, direction);
        m_navigator->setLayoutDirection(direction);
        OnboardingCubit* cubit = m_screen->cubit();
        auto* pager = m_screen->findChild<PageView*>();
        const int width = pager->width();
        // In right to left the next page lies to the right, so the drag goes positive. For a pager
        // 375 wide in left to right, the first drag is -375 / 2 = -187 and the return drag is
        // +187.
        const int towardsNext = direction == Qt::RightToLeft ? 1 : -1;
        swipe(pager, towardsNext * width / 2);
        QTRY_COMPARE(cubit->index(), 1);
        QTRY_VERIFY(!cubit->pageController()->isAnimating());

        swipe(pager, -towardsNext * width / 2);
        QTRY_COMPARE(cubit->index(), 0);
        QCOMPARE(button()->text(), Localization::text(QStringLiteral("onboarding.next")));
        QVERIFY(!CacheHelper::get(QStringLiteral("first_use")).has_value() ||
                CacheHelper::get(QStringLiteral("first_use")) == SettingValue(true));
    }

    void skipRingLeavesItsTextClear_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << QStringLiteral("Skip");
        QTest::newRow("Arabic") << QStringLiteral("تخطي");
    }
    void skipRingLeavesItsTextClear() {
        QFETCH(QString, text);
        TapLabel* label = skip();
        label->setText(text);
        // Waiting until the label fits its new text keeps clipping from changing the grabs.
        QTRY_VERIFY(label->width() >= label->sizeHint().width());
        // Focus is cleared first, so the plain grab has no ring in it.
        label->clearFocus();
        const QImage plain = label->grab().toImage();
        label->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(label->hasFocus());
        const QImage ringed = label->grab().toImage();
        QVERIFY(ringed != plain);
        // Every pixel of the word is as it was: the ring goes round it, not over it.
        const QRgb paper = plain.pixel(0, 0);
        int inked = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) != paper) {
                    ++inked;
                    QVERIFY2(ringed.pixel(x, y) == plain.pixel(x, y),
                             qPrintable(QStringLiteral("(%1, %2) of %3 x %4")
                                            .arg(x)
                                            .arg(y)
                                            .arg(plain.width())
                                            .arg(plain.height())));
                }
            }
        }
        // This guards against a blank grab passing with nothing compared.
        QVERIFY(inked > 0);
    }

    void titlesFitInThreeLines() {
        for (int i = 0; i < 3; ++i) {
            auto* page = m_screen->findChild<PageView*>()->pageAt(i);
            // Titles and descriptions are found by object name on each of the three pages.
            const auto* title = page->findChild<ElidedLabel*>(QStringLiteral("onboardingTitle"));
            const auto* text =
                page->findChild<ElidedLabel*>(QStringLiteral("onboardingDescription"));
            QVERIFY(title->shownLines().size() <= 3);
            QVERIFY(text->shownLines().size() <= 3);
        }
    }

private:
    // Each helper returns the first matching child of the screen.
    CustomButton* button() const { return m_screen->findChild<CustomButton*>(); }
    TapLabel* skip() const { return m_screen->findChild<TapLabel*>(); }

    // Presses at the centre, moves in four equal horizontal steps, then releases at start + dx.
    // For dx = -187 the moves land at -46, -93, -140 and -187, because integer division truncates
    // toward zero.
    void swipe(QWidget* pager, int dx) {
        const QPoint start(pager->width() / 2, pager->height() / 2);
        QTest::mousePress(pager, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(pager, start + QPoint(dx * step / 4, 0));
        }
        QTest::mouseRelease(pager, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    void expectSignInOnly() {
        QTRY_COMPARE(m_navigator->currentScreen()->objectName(), QStringLiteral("signInScreen"));
        // Only the sign-in screen is left on the stack, and onboarding is recorded as seen.
        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(CacheHelper::get(QStringLiteral("first_use")), SettingValue(false));
        // The flag was already written when the stack changed.
        QCOMPARE(m_firstUseAtChange, std::optional<SettingValue>(false));
    }

    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
    QPointer<OnboardingScreen> m_screen;
    // The first_use value at the latest routesChanged. It is empty if the stack never changed or
    // the key was unset then.
    std::optional<SettingValue> m_firstUseAtChange;
};

QTEST_MAIN(OnboardingTest)
#include "onboarding_test.moc"
