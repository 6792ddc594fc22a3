#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class LessonPlayback;
class QWidget;

// Offers one lesson's player to the desktop's media controls and to the keyboard's media keys
// (MPRIS 2 on the session bus), for as long as it exists: it owns org.mpris.MediaPlayer2.orvane
// (or, where another Orvane owns that, the name with ".instance<pid>" added) and serves
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player through its two adaptors. Changes of
// the playback status, the rate, the volume and the metadata are announced with
// PropertiesChanged; jumps of the position with Seeked.
//
// It observes and drives the lesson's playback object, which comes later than the service (the
// lesson's video record is fetched first) and may go before it; without one the status is
// "Stopped" and the controls do nothing. A lesson that waits for its stream to come back counts as
// playing; a failed one as stopped.
class MprisService : public QObject {
    Q_OBJECT

public:
    static inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.orvane");
    static inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    // `title`: what the desktop shows; `trackKey`: text that tells this item from others (made
    // into the track's object path); `rates`: the playback rates offered, ascending; `window`:
    // a widget of the window that Raise brings forward.
    MprisService(QString title, const QString& trackKey, QList<qreal> rates, QWidget* window,
                 QObject* parent = nullptr);
    // Gives the bus name back.
    ~MprisService() override;

    // The bus name owned, or empty when none could be had (no session bus).
    QString ownedName() const { return m_ownedName; }

    void setPlayback(LessonPlayback* playback);
    LessonPlayback* playback() const;

    // The track's object path: "/app/orvane/Orvane/track/" + the key, reduced to the characters a
    // path allows; the "no track" path for an empty key.
    static QDBusObjectPath trackIdFor(const QString& trackKey);
    // The offered rate nearest to `requested`.
    static qreal nearestRate(const QList<qreal>& rates, qreal requested);

    // What the adaptors serve.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong positionUs() const;
    qreal rate() const;
    void setRate(qreal rate);
    qreal minimumRate() const;
    qreal maximumRate() const;
    // The volume heard: 0 while muted.
    double volume() const;
    // Above 0: that volume, unmuted. 0 or below: muted, the volume kept for unmuting.
    void setVolume(double volume);
    bool hasPlayer() const;
    bool canSeek() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void seek(qlonglong offsetUs);
    void setPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
    void raise();

Q_SIGNALS:
    void seeked(qlonglong positionUs);

private:
    void own();
    void announce(const QString& interface, const QVariantMap& changed);
    void announcePlayer(const QStringList& properties);
    void seekTo(qint64 positionMs);

    QDBusConnection m_bus;
    QString m_title;
    QDBusObjectPath m_trackId;
    QList<qreal> m_rates;
    QPointer<QWidget> m_window;
    QPointer<LessonPlayback> m_playback;
    QString m_ownedName;
    // The player's properties as last sent in PropertiesChanged.
    QVariantMap m_announced;
    bool m_objectRegistered = false;
};
