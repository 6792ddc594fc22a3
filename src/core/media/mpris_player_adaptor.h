/*
 * Declares the D-Bus form of the MPRIS Player interface. Qt's adaptor mechanism exports the
 * Q_PROPERTY names and public slots under the class-info interface name, on the MprisService
 * object that registers itself with ExportAdaptors. Reads and calls go to the service. Seeked is
 * emitted through a connection the service makes from its own seeked signal.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisService;

// org.mpris.MediaPlayer2.Player of an MprisService: one item, no previous or next, no
// playlist; the transport calls act on the lesson's player.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString playbackStatus() const;
    double rate() const;
    void setRate(double rate);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    double minimumRate() const;
    double maximumRate() const;
    // There is no playlist, so next and previous are never available, and the Next and Previous
    // slots do nothing.
    bool canGoNext() const { return false; }
    bool canGoPrevious() const { return false; }
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    // This stays true even with no playback attached; CanPlay, CanPause and CanSeek say what works
    // at the moment.
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next() {}
    void Previous() {}
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // No URI is opened; the root interface also lists no URI schemes and no MIME types.
    void OpenUri(const QString&) {}

Q_SIGNALS:
    // Carries the new position in microseconds; slot and signal names must match MPRIS exactly,
    // because D-Bus exposes them by name.
    void Seeked(qlonglong Position);

private:
    // Not owned here: the service is the adaptor's QObject parent.
    MprisService* m_service;
};
