#pragma once

#include "core/helper/connection_kind.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ConnectivityMonitor;
#include "core/shared/widgets/no_internet_screen.h"
class QVBoxLayout;

// The frame of the catalogue screens. It watches the network connection and, while there is none,
// shows the no-internet notice in place of the content; when the connection returns the content
// is built anew (so it fetches its data again). The title bar, which the navigator draws from the
// screen's title, stays in both cases.
class CustomScaffold : public QWidget {
    Q_OBJECT

public:
    // Makes the content; called once at the start and again each time the connection returns.
    using ContentBuilder = std::function<std::unique_ptr<QWidget>()>;

    // With a title bar, the title is shown centred above the content when the screen is pushed.
    explicit CustomScaffold(ContentBuilder content, std::optional<QString> titleBar = std::nullopt,
                            QWidget* parent = nullptr);
    ~CustomScaffold() override;

    bool isConnected() const { return m_isConnected; }
    // The content now shown, or null while the notice is.
    QWidget* content() const { return m_content; }
    NoInternetScreen* noInternetScreen() const { return m_notice; }

private:
    QCoro::Task<> checkConnection();
    // Applies one connection kind: none means offline, any other kind online.
    void updateConnection(ConnectionKind kind);
    void showBody();

    ContentBuilder m_buildContent;
    std::unique_ptr<ConnectivityMonitor> m_connectivity;
    bool m_isConnected = true;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    QPointer<NoInternetScreen> m_notice;
};
