/*
 * Asks the desktop, over the session bus, to keep the session from going idle, and releases that
 * hold when it is no longer wanted. All state lives in a State shared between the object and its
 * coroutines. So a call still awaiting its reply keeps that state alive after the object is gone.
 * setActive() records what is wanted and starts settle(). settle() asks the portal first and the
 * ScreenSaver service only if the portal fails, then records which one holds the display. Once
 * wanted is false, it releases the hold, including one granted after the change.
 */
#include "core/media/display_inhibitor.h"

#include "core/helper/log_categories.h"

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorotask.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDebug>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// The portal's inhibit flag for "idle": the session is not considered idle.
constexpr uint kIdleFlag = 8;
// A desktop service that takes longer than this is as good as absent.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

// wanted is what the owner asked for; holder, portalRequest and cookie are what the desktop
// granted. asking marks a run of settle() that is waiting for replies. toldMissing limits the
// missing-service message to once per inhibitor.
struct DisplayInhibitor::State {
    enum class Holder { None, Portal, ScreenSaver };

    QString reason;
    bool wanted = false;
    bool asking = false;
    bool toldMissing = false;
    Holder holder = Holder::None;
    QString portalRequest;
    uint cookie = 0;
};

namespace {

using State = DisplayInhibitor::State;

void tellMissing(State& state, const QString& why) {
    if (state.toldMissing) {
        return;
    }
    state.toldMissing = true;
    qCInfo(lcDesktop).noquote()
        << QStringLiteral("The display may sleep: no desktop service keeps it awake (%1)").arg(why);
}

// Gives the display back; the answer is not awaited, the desktop drops the hold either way.
void giveBack(State& state) {
    // A portal hold ends by calling Close on the request object the portal returned. A ScreenSaver
    // hold ends with UnInhibit and its cookie. With no holder, this only clears the fields.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (state.holder == State::Holder::Portal) {
        bus.send(QDBusMessage::createMethodCall(kPortalService, state.portalRequest, kPortalRequest,
                                                QStringLiteral("Close")));
    } else if (state.holder == State::Holder::ScreenSaver) {
        QDBusMessage release =
            QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                           kScreenSaverInterface, QStringLiteral("UnInhibit"));
        release << state.cookie;
        bus.send(release);
    }
    state.holder = State::Holder::None;
    state.portalRequest.clear();
    state.cookie = 0;
}

// The first argument is left empty, followed by the idle flag and an options map carrying the
// reason. A successful reply carries one object path, the request that giveBack() later closes. On
// failure, why receives the error text.
QCoro::Task<bool> askPortal(std::shared_ptr<State> state, QString* why) {
    QDBusMessage ask = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit,
                                                      QStringLiteral("Inhibit"));
    QVariantMap options;
    options.insert(QStringLiteral("reason"), state->reason);
    ask << QString() << kIdleFlag << options;
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(ask, kCallTimeoutMs);
    const QDBusMessage answer = co_await call;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1) {
        *why = answer.errorMessage();
        co_return false;
    }
    const QString request = qdbus_cast<QDBusObjectPath>(answer.arguments().constFirst()).path();
    if (request.isEmpty()) {
        *why = QStringLiteral("the portal gave no request handle");
        co_return false;
    }
    state->holder = State::Holder::Portal;
    state->portalRequest = request;
    co_return true;
}

// Sends the application's display name and the reason. The one-number reply is the cookie that
// UnInhibit must hand back.
QCoro::Task<bool> askScreenSaver(std::shared_ptr<State> state, QString* why) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("Inhibit"));
    ask << QGuiApplication::applicationDisplayName() << state->reason;
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(ask, kCallTimeoutMs);
    const QDBusMessage answer = co_await call;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1) {
        *why = answer.errorMessage();
        co_return false;
    }
    state->holder = State::Holder::ScreenSaver;
    state->cookie = answer.arguments().constFirst().toUInt();
    co_return true;
}

// Brings what the desktop holds in line with what is wanted. One run at a time: a change of mind
// while the desktop is being asked is taken care of when the answer arrives.
QCoro::Task<> settle(std::shared_ptr<State> state) {
    if (state->asking) {
        co_return;
    }
    // Asks only when a hold is wanted and none is held, so repeated activations never stack holds.
    if (state->wanted && state->holder == State::Holder::None) {
        if (!QDBusConnection::sessionBus().isConnected()) {
            tellMissing(*state, QStringLiteral("there is no session bus"));
            co_return;
        }
        state->asking = true;
        QString portalWhy;
        QString screenSaverWhy;
        // The services are tried in turn, never both: the ScreenSaver service is asked only after
        // the portal has failed.
        const bool portal = co_await askPortal(state, &portalWhy);
        if (!portal) {
            const bool screenSaver = co_await askScreenSaver(state, &screenSaverWhy);
            if (!screenSaver) {
                tellMissing(*state, portalWhy + QStringLiteral("; ") + screenSaverWhy);
            }
        }
        state->asking = false;
    }
    // Also reached after the replies: if deactivation came while asking, a hold granted meanwhile
    // is released here at once.
    if (!state->wanted) {
        giveBack(*state);
    }
}

}  // namespace

DisplayInhibitor::DisplayInhibitor(QString reason, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
    m_state->reason = std::move(reason);
}

DisplayInhibitor::~DisplayInhibitor() {
    // A request under way keeps the state alive and gives the hold back when it is granted.
    setActive(false);
}

// The task from settle() is not awaited. Its later steps run when the bus replies arrive, on the
// shared state it holds.
void DisplayInhibitor::setActive(bool active) {
    if (m_state->wanted == active) {
        return;
    }
    m_state->wanted = active;
    settle(m_state);
}

bool DisplayInhibitor::isActive() const {
    return m_state->wanted;
}

// Stays false while a request awaits its reply, because holder is set only once the reply arrives.
bool DisplayInhibitor::isHeld() const {
    return m_state->holder != State::Holder::None;
}
