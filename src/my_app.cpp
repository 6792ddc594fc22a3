#include "my_app.h"

#include "my_app_accessible.h"

#include "app_routes.h"
#include "core/desktop/window_geometry.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/helper/update_checker.h"
#include "core/shared/controllers/theme/theme_cubit.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_host.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QDebug>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>

MyApp::MyApp(QWidget* parent) : QWidget(parent), m_toastHost(nullptr), m_navigator(nullptr) {
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Orvane"));
    MyAppAccessible::install();
    // Where the window was last time, or the first placement.
    const auto* geometry = new WindowGeometry(this);
    setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    m_themeCubit = makeHolder<ThemeCubit>();
    if (geometry->opensMaximized()) {
        // The window manager decides how large a maximised window is; every length of the kit is
        // scaled against the size it really gets, known once the window is first exposed.
        m_waitsForSize = true;
    } else {
        buildFrame(geometry->placed().size());
    }
    // Ctrl+Q quits from anywhere in the program, as the window's close button does: both close
    // the window, and the last window closed ends the event loop the normal way.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    initializeApp();
}

void MyApp::buildFrame(const QSize& size) {
    m_waitsForSize = false;
    // Every length of the kit scales against this size, taken once.
    AppSize::captureWindowSize(size);
    // Until the stored theme is read the operating system's preference decides.
    AppTheme::forMode(std::nullopt).apply(this);

    m_toastHost = new ToastHost(this);
    auto navigator = std::make_unique<Navigator>();
    m_navigator = navigator.get();
    m_toastHost->setFrame(std::move(navigator));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_toastHost);
    AppNavigator::attach(m_navigator);
    AppRoutes::install();
    AppToast::attach(m_toastHost);

    connect(m_themeCubit.get(), &StateHolderBase::stateEmitted, this, &MyApp::applyTheme);
    m_themeCubit->getSettings();

    AppNavigator::push(AppRoute::splash());
}

void MyApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_waitsForSize && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
    }
}

bool MyApp::eventFilter(QObject* watched, QEvent* event) {
    if (m_waitsForSize && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // Built after the exposure has been handled, with the size the window has now.
        QMetaObject::invokeMethod(
            this, [this] { buildFrame(size()); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

MyApp::~MyApp() {
    m_themeCubit->close();
}

void MyApp::applyTheme() {
    AppTheme::forMode(m_themeCubit->themeMode()).apply(this);
}

QCoro::Task<> MyApp::initializeApp() {
    QPointer<MyApp> self(this);
    co_await fetchPlayStoreVersion();
    if (self) {
        self->update();
    }
}

QCoro::Task<> MyApp::fetchPlayStoreVersion() {
    UpdateChecker checker;
    co_await checker.removeSavedSettings();
    checker.ready();
    const std::optional<QString> store = checker.storeVersion();
    const auto info = checker.versionInfo();
    const QString installed = info ? info->installedVersion : QStringLiteral("null");
    qCInfo(lcStartup).noquote() << installed + QLatin1Char(' ') +
                                       store.value_or(QStringLiteral("null"));
    if (info && store) {
        // Nothing acts on the result: the program has no update prompt.
        try {
            (void)isVersionHigher(*store, info->installedVersion);
        } catch (const std::invalid_argument&) {
        }
    }
}

bool MyApp::isVersionHigher(const QString& storeVersion, const QString& installedVersion) {
    const auto parse = [](const QString& version) {
        QList<qlonglong> parts;
        for (const QString& part : version.split(QLatin1Char('.'))) {
            bool ok = false;
            const qlonglong number = part.toLongLong(&ok);
            if (!ok) {
                throw std::invalid_argument("not a version number: " + version.toStdString());
            }
            parts << number;
        }
        return parts;
    };
    const QList<qlonglong> store = parse(storeVersion);
    const QList<qlonglong> installed = parse(installedVersion);
    for (qsizetype i = 0; i < store.size(); ++i) {
        const qlonglong mine = i < installed.size() ? installed[i] : 0;
        if (mine < store[i]) {
            return true;
        }
        if (mine > store[i]) {
            return false;
        }
    }
    return false;
}
