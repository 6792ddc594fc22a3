/*
 * Forwards every MPRIS Player property read, property write and method call to the MprisService
 * given at construction, and keeps no state beyond that pointer. The service is also the adaptor's
 * QObject parent, so the adaptor is deleted along with it.
 */
#include "core/media/mpris_player_adaptor.h"

#include "core/media/mpris_service.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    return m_service->playbackStatus();
}

double MprisPlayerAdaptor::rate() const {
    return m_service->rate();
}

void MprisPlayerAdaptor::setRate(double rate) {
    m_service->setRate(rate);
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return m_service->metadata();
}

double MprisPlayerAdaptor::volume() const {
    return m_service->volume();
}

void MprisPlayerAdaptor::setVolume(double volume) {
    m_service->setVolume(volume);
}

// The value is in microseconds, as MPRIS expects; the service converts it from the player's
// milliseconds.
qlonglong MprisPlayerAdaptor::position() const {
    return m_service->positionUs();
}

double MprisPlayerAdaptor::minimumRate() const {
    return m_service->minimumRate();
}

double MprisPlayerAdaptor::maximumRate() const {
    return m_service->maximumRate();
}

// Play and Pause are offered only while a playback object is attached, because without one the
// service's calls do nothing.
bool MprisPlayerAdaptor::canPlay() const {
    return m_service->hasPlayer();
}

bool MprisPlayerAdaptor::canPause() const {
    return m_service->hasPlayer();
}

bool MprisPlayerAdaptor::canSeek() const {
    return m_service->canSeek();
}

void MprisPlayerAdaptor::Pause() {
    m_service->pause();
}

void MprisPlayerAdaptor::PlayPause() {
    m_service->playPause();
}

void MprisPlayerAdaptor::Stop() {
    m_service->stop();
}

void MprisPlayerAdaptor::Play() {
    m_service->play();
}

// Offset is relative and in microseconds; the service ignores it when the media cannot seek.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    m_service->seek(Offset);
}

// The service checks TrackId against its own track path and Position against the media's bounds
// before it seeks.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    m_service->setPosition(TrackId, Position);
}
