#include "core/shared/widgets/custom_scaffold.h"

#include "core/helper/connectivity_monitor.h"
#include "core/helper/log_categories.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/shared/widgets/no_internet_screen.h"
#include "core/style/app_colors.h"

#include <QDebug>
#include <QVBoxLayout>
#include <exception>

CustomScaffold::CustomScaffold(ContentBuilder content, std::optional<QString> titleBar,
                               QWidget* parent)
    : QWidget(parent),
      m_buildContent(std::move(content)),
      m_connectivity(ConnectivityMonitor::create()),
      m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("customScaffold"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppColors::white());
    setPalette(background);
    if (titleBar) {
        setWindowTitle(*titleBar);
        setProperty(NavigatorTitleBar::kCentredTitle, true);
    }
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Connected until a report says otherwise, so the content never waits for the monitor.
    showBody();
    connect(
        m_connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
        [this](const ConnectionKinds& kinds) { updateConnection(primaryConnectionKind(kinds)); });
    checkConnection();
}

CustomScaffold::~CustomScaffold() {
    // The content goes first: its holder closes while the frame is still whole.
    delete m_content.data();
}

QCoro::Task<> CustomScaffold::checkConnection() {
    QPointer<CustomScaffold> self(this);
    ConnectivityMonitor* monitor = m_connectivity.get();
    ConnectionKinds kinds;
    try {
        kinds = co_await monitor->checkConnectivity();
    } catch (const std::exception& error) {
        // Without an answer the frame keeps what it shows; later reports still apply.
        qCInfo(lcNetwork) << "Connectivity check failed:" << error.what();
        co_return;
    }
    if (self) {
        updateConnection(primaryConnectionKind(kinds));
    }
}

void CustomScaffold::updateConnection(ConnectionKind kind) {
    const bool connected = kind != ConnectionKind::None;
    if (connected == m_isConnected) {
        return;
    }
    m_isConnected = connected;
    showBody();
}

void CustomScaffold::showBody() {
    // Whatever is shown now goes, with everything it owns (the content's state holder closes).
    delete m_content.data();
    delete m_notice.data();
    if (m_isConnected) {
        std::unique_ptr<QWidget> content = m_buildContent();
        content->setParent(this);
        m_content = content.release();
        m_column->addWidget(m_content);
        m_content->show();
        // Focus given to the screen (the navigator does so on a push) goes to its content.
        setFocusProxy(m_content);
    } else {
        setFocusProxy(nullptr);
        m_notice = new NoInternetScreen(this);
        m_column->addWidget(m_notice);
        m_notice->show();
    }
}
