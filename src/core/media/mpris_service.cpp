/*
 * Publishes one lesson's playback on the session bus through MPRIS. The constructor creates both
 * adaptors as children, then own() registers this object at kObjectPath and tries the shared bus
 * name, then a name for this process only. setPlayback later attaches a LessonPlayback, held
 * through a QPointer. announcePlayer turns its change signals into PropertiesChanged, sending only
 * values that differ from those recorded in m_announced. Incoming calls convert microseconds to
 * the player's milliseconds, snap rates to the offered list, and do nothing while no playback is
 * attached.
 */
#include "core/media/mpris_service.h"

#include "core/helper/log_categories.h"
#include "core/media/lesson_playback.h"
#include "core/media/mpris_player_adaptor.h"
#include "core/media/mpris_root_adaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QWidget>

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// MPRIS positions and lengths are in microseconds, while LessonPlayback works in milliseconds.
constexpr qint64 kUsPerMs = 1000;

}  // namespace

MprisService::MprisService(QString title, const QString& trackKey, QList<qreal> rates,
                           QWidget* window, QObject* parent)
    : QObject(parent),
      m_bus(QDBusConnection::sessionBus()),
      m_title(std::move(title)),
      m_trackId(trackIdFor(trackKey)),
      m_rates(std::move(rates)),
      m_window(window) {
    setObjectName(QStringLiteral("mprisService"));
    // An empty list becomes {1.0}, so minimumRate and maximumRate can take the first and last
    // entries without checking.
    if (m_rates.isEmpty()) {
        m_rates << 1.0;
    }
    // The adaptors are children: the bus finds them on this object.
    new MprisRootAdaptor(this);
    auto* player = new MprisPlayerAdaptor(this);
    // The adaptor's Seeked is what D-Bus exports, so the service's own signal is relayed to it.
    connect(this, &MprisService::seeked, player, &MprisPlayerAdaptor::Seeked);
    // Runs after both adaptors exist, so the object is registered with its interfaces already in
    // place.
    own();
}

MprisService::~MprisService() {
    // Each is given back only if own() obtained it; an own() that failed leaves both unset.
    if (!m_ownedName.isEmpty()) {
        m_bus.unregisterService(m_ownedName);
    }
    if (m_objectRegistered) {
        m_bus.unregisterObject(kObjectPath);
    }
}

void MprisService::own() {
    // Without a bus nothing is owned, and announcePlayer and announce then always return early.
    if (!m_bus.isConnected()) {
        qCInfo(lcDesktop).noquote()
            << "Media keys and desktop media controls are not offered: there is no "
               "session bus";
        return;
    }
    if (!m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        qCInfo(lcDesktop).noquote() << "Media controls not offered:" << m_bus.lastError().message();
        return;
    }
    m_objectRegistered = true;
    // Another Orvane may be playing already; the convention then is a name of its own per
    // process, which media controls list beside the first.
    const QString instance =
        kServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // The shared name is tried first. DontQueueService and DontAllowReplacement make a name held
    // by another process fail at once instead of queuing, so the loop moves on; for process 4242
    // the second name is org.mpris.MediaPlayer2.orvane.instance4242.
    for (const QString& name : {kServiceName, instance}) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
        // Only an outright registration counts; an invalid reply or any other result tries the
        // next name.
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_ownedName = name;
            return;
        }
    }
    // Reached only when both names failed: the object stays registered but nothing is announced,
    // because m_ownedName is empty.
    qCInfo(lcDesktop).noquote() << "Media controls not offered: the bus name" << kServiceName
                                << "could not be had";
}

QDBusObjectPath MprisService::trackIdFor(const QString& trackKey) {
    // An empty key would give an empty path element, which is not a valid path, so the MPRIS
    // no-track path is used instead.
    if (trackKey.isEmpty()) {
        return QDBusObjectPath(kNoTrack);
    }
    QString element;
    for (const QChar c : trackKey) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        // Anything but an ASCII letter or digit becomes an underscore, so the key always forms one
        // valid path element; "intro-2.webm" gives "intro_2_webm".
        element += allowed ? c : QLatin1Char('_');
    }
    return QDBusObjectPath(QStringLiteral("/app/orvane/Orvane/track/") + element);
}

qreal MprisService::nearestRate(const QList<qreal>& rates, qreal requested) {
    qreal best = rates.isEmpty() ? 1.0 : rates.constFirst();
    for (const qreal rate : rates) {
        // The comparison is strict, so a tie keeps the earlier rate. With rates {0.5, 1.0, 1.5}, a
        // request for 1.25 gives 1.0: 1.5 is also 0.25 away, but it does not replace 1.0.
        if (qAbs(rate - requested) < qAbs(best - requested)) {
            best = rate;
        }
    }
    return best;
}

void MprisService::setPlayback(LessonPlayback* playback) {
    // Attaching the same playback again returns here, so its connections are not made twice.
    if (m_playback == playback) {
        return;
    }
    if (m_playback) {
        // Drops every connection from the old playback to this service, including its destroyed
        // handler.
        disconnect(m_playback, nullptr, this, nullptr);
    }
    m_playback = playback;
    if (playback != nullptr) {
        connect(playback, &LessonPlayback::stateChanged, this,
                [this] { announcePlayer({QStringLiteral("PlaybackStatus")}); });
        connect(playback, &LessonPlayback::speedChanged, this,
                [this] { announcePlayer({QStringLiteral("Rate")}); });
        connect(playback, &LessonPlayback::durationChanged, this,
                [this] { announcePlayer({QStringLiteral("Metadata")}); });
        connect(playback, &LessonPlayback::seekableChanged, this,
                [this] { announcePlayer({QStringLiteral("CanSeek")}); });
        connect(playback, &LessonPlayback::volumeChanged, this,
                [this] { announcePlayer({QStringLiteral("Volume")}); });
        // A lesson that goes first leaves the controls with nothing to act on.
        connect(playback, &QObject::destroyed, this, [this] {
            announcePlayer({QStringLiteral("PlaybackStatus"), QStringLiteral("CanPlay"),
                            QStringLiteral("CanPause"), QStringLiteral("CanSeek")});
        });
    }
    // Detaching (passing null) also announces, so the controls learn that nothing can be played;
    // m_announced drops the values that did not change.
    announcePlayer({QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),
                    QStringLiteral("Rate"), QStringLiteral("Volume"), QStringLiteral("CanPlay"),
                    QStringLiteral("CanPause"), QStringLiteral("CanSeek")});
}

LessonPlayback* MprisService::playback() const {
    return m_playback;
}

bool MprisService::hasPlayer() const {
    return m_playback != nullptr;
}

void MprisService::announcePlayer(const QStringList& properties) {
    if (m_ownedName.isEmpty()) {
        return;
    }
    QVariantMap changed;
    for (const QString& name : properties) {
        if (name == QStringLiteral("PlaybackStatus")) {
            changed.insert(name, playbackStatus());
        } else if (name == QStringLiteral("Metadata")) {
            changed.insert(name, metadata());
        } else if (name == QStringLiteral("Rate")) {
            changed.insert(name, rate());
        } else if (name == QStringLiteral("Volume")) {
            changed.insert(name, volume());
        } else if (name == QStringLiteral("CanSeek")) {
            changed.insert(name, canSeek());
        } else {
            // CanPlay and CanPause: whether there is a player.
            changed.insert(name, hasPlayer());
        }
    }
    // One signal per change: several of the player's notices can stand for one change (a mute
    // moves the volume and the mute flag; the state is reported on every step of a seek), and a
    // value the controls already have is not sent again.
    for (auto it = changed.begin(); it != changed.end();) {
        // A property never sent before reads back as an invalid QVariant, which equals no real
        // value, so its first announcement always goes out.
        if (m_announced.value(it.key()) == it.value()) {
            it = changed.erase(it);
        } else {
            m_announced.insert(it.key(), it.value());
            ++it;
        }
    }
    if (!changed.isEmpty()) {
        announce(kPlayerInterface, changed);
    }
}

void MprisService::announce(const QString& interface, const QVariantMap& changed) {
    if (m_ownedName.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface name, the changed values and a list of invalidated
    // properties, which is always empty here.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

QString MprisService::playbackStatus() const {
    // Order matters. A failure wins over a pending play request, and a play request counts as
    // Playing before the ended and stopped checks, so a lesson waiting for its stream still shows
    // as Playing.
    if (!m_playback || m_playback->hasFailed()) {
        return QStringLiteral("Stopped");
    }
    if (m_playback->isPlayRequested()) {
        return QStringLiteral("Playing");
    }
    if (m_playback->hasEnded() || m_playback->isStopped()) {
        return QStringLiteral("Stopped");
    }
    return QStringLiteral("Paused");
}

QVariantMap MprisService::metadata() const {
    QVariantMap fields;
    fields.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(m_trackId));
    fields.insert(QStringLiteral("xesam:title"), m_title);
    // The length is left out while the duration is unknown (0 or less); a duration of 90000 ms
    // gives an mpris:length of 90000000.
    if (m_playback && m_playback->duration() > 0) {
        fields.insert(QStringLiteral("mpris:length"),
                      QVariant::fromValue<qlonglong>(m_playback->duration() * kUsPerMs));
    }
    return fields;
}

qlonglong MprisService::positionUs() const {
    return m_playback ? m_playback->position() * kUsPerMs : 0;
}

qreal MprisService::rate() const {
    return m_playback ? m_playback->speed() : 1.0;
}

void MprisService::setRate(qreal rate) {
    if (!m_playback) {
        return;
    }
    // A rate of 0 is a pause to media controls.
    if (rate <= 0) {
        m_playback->pause();
        return;
    }
    // Requests outside the offered range snap to its nearest end; with rates up to 2.0, a request
    // for 3.0 sets 2.0.
    m_playback->setSpeed(nearestRate(m_rates, rate));
}

qreal MprisService::minimumRate() const {
    // Relies on the constructor's non-empty list and on the caller's ascending order.
    return m_rates.constFirst();
}

qreal MprisService::maximumRate() const {
    return m_rates.constLast();
}

double MprisService::volume() const {
    if (!m_playback) {
        return 1.0;
    }
    // What is heard: nothing while muted.
    return m_playback->heardVolume();
}

void MprisService::setVolume(double volume) {
    if (!m_playback) {
        return;
    }
    // The player's own rule, the same as the volume slider's and the keys'.
    m_playback->setVolume(static_cast<float>(qMin(volume, 1.0)));
}

bool MprisService::canSeek() const {
    return m_playback && m_playback->isSeekable();
}

void MprisService::play() {
    if (m_playback) {
        m_playback->play();
    }
}

void MprisService::pause() {
    if (m_playback) {
        m_playback->pause();
    }
}

void MprisService::playPause() {
    if (m_playback) {
        m_playback->togglePlayPause();
    }
}

void MprisService::stop() {
    if (m_playback) {
        m_playback->stop();
    }
}

void MprisService::seek(qlonglong offsetUs) {
    if (!canSeek()) {
        return;
    }
    // The offset is truncated toward zero to milliseconds and added to the current position: at
    // 10000 ms, an Offset of -2500000 seeks to 7500. Offsets smaller than 1000 µs are lost.
    seekTo(m_playback->position() + offsetUs / kUsPerMs);
}

void MprisService::setPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    // A request meant for another item, or outside this one, is ignored.
    if (!canSeek() || trackId != m_trackId || positionUs < 0 ||
        (m_playback->duration() > 0 && positionUs > m_playback->duration() * kUsPerMs)) {
        return;
    }
    seekTo(positionUs / kUsPerMs);
}

void MprisService::seekTo(qint64 positionMs) {
    m_playback->seekTo(positionMs);
    // Seeked reports the position read back after the seek, not the position that was requested.
    Q_EMIT seeked(m_playback->position() * kUsPerMs);
}

void MprisService::raise() {
    // The widget may never have been given, or may have been deleted (the QPointer is then null).
    if (!m_window) {
        return;
    }
    QWidget* top = m_window->window();
    if (top->isMinimized()) {
        // A minimized window has its minimized flag cleared, and is marked active, before it is
        // shown and raised.
        top->setWindowState((top->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    top->show();
    top->raise();
    top->activateWindow();
}
