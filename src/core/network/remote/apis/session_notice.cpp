/*
 * One static instance carries the expired signal; the test reset disconnects every receiver of it.
 */
#include "core/network/remote/apis/session_notice.h"

#include "core/helper/static_state.h"

SessionNotice& SessionNotice::instance() {
    static SessionNotice notice;
    return notice;
}

void SessionNotice::raiseExpired() {
    Q_EMIT expired();
}

void SessionNotice::resetForTests() {
    // Only this signal's connections go; any other connection of the object stays.
    QObject::disconnect(&instance(), &SessionNotice::expired, nullptr, nullptr);
}

[[maybe_unused]] const bool kSessionNoticeResetRegistered =
    StaticState::add("SessionNotice", &SessionNotice::resetForTests);
