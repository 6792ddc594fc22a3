#include "core/network/local/cache/cache_helper.h"
#include "core/shared/controllers/theme/theme_cubit.h"
#include "core/shared/widgets/navigator.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/intro/presentation/splash/screens/splash_screen.h"
#include "my_app.h"
#include "support/await_task.h"
#include "support/test_state.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<ThemeMode>)

class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        TestState::reset();
        awaitTask(CacheHelper::init());
    }
    void cleanupTestCase() { TestState::reset(); }

    void modeFromTheStore_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<ThemeMode>>("mode");
        QTest::newRow("light") << "light" << std::optional<ThemeMode>(ThemeMode::Light);
        QTest::newRow("dark") << "dark" << std::optional<ThemeMode>(ThemeMode::Dark);
        QTest::newRow("other text leaves it unset") << "Dark" << std::optional<ThemeMode>();
    }
    void modeFromTheStore() {
        QFETCH(QString, stored);
        QFETCH(std::optional<ThemeMode>, mode);
        awaitTask(CacheHelper::save(QStringLiteral("theme"), stored));
        auto cubit = makeHolder<ThemeCubit>();
        QSignalSpy emitted(cubit.get(), &StateHolderBase::stateEmitted);
        QCOMPARE(cubit->themeMode(), std::optional<ThemeMode>());
        cubit->getSettings();
        QCOMPARE(emitted.count(), 1);
        QCOMPARE(cubit->themeMode(), mode);
        cubit->close();
    }

    void themeThatIsNotTextEmitsNothing() {
        awaitTask(CacheHelper::save(QStringLiteral("theme"), boost::json::value(3)));
        auto cubit = makeHolder<ThemeCubit>();
        QSignalSpy emitted(cubit.get(), &StateHolderBase::stateEmitted);
        cubit->getSettings();
        QCOMPARE(emitted.count(), 0);
        QVERIFY(!cubit->themeMode());
        cubit->close();
    }

    void rootUsesTheStoredThemeAndStartsAtTheSplash_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << "light" << true;
        QTest::newRow("dark") << "dark" << false;
    }
    void rootUsesTheStoredThemeAndStartsAtTheSplash() {
        QFETCH(QString, stored);
        QFETCH(bool, light);
        awaitTask(CacheHelper::save(QStringLiteral("theme"), stored));
        // A token is stored, yet the first screen is the splash all the same.
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("t")));
        MyApp app;
        QCOMPARE(app.windowTitle(), QStringLiteral("Orvane"));
        const AppTheme& expected = light ? AppTheme::light() : AppTheme::dark();
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 expected.palette().color(QPalette::Window));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight),
                 expected.palette().color(QPalette::Highlight));
        QCOMPARE(app.navigator()->routeCount(), 1);
        QVERIFY(qobject_cast<SplashScreen*>(app.navigator()->currentScreen()));
    }

    void lightThemeKeepsItsFirstPrimary() {
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        const QColor first = AppTheme::light().primary();
        awaitTask(CacheHelper::save(QStringLiteral("theme"), QStringLiteral("dark")));
        QCOMPARE(AppTheme::light().primary(), first);
        QCOMPARE(AppTheme::light().fieldFill().rgba(), 0xB8F6F6F6u);
        QCOMPARE(AppTheme::light().errorColor().rgba(), 0xFFF44336u);
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
