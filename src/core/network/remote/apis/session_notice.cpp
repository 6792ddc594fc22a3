#include "core/network/remote/apis/session_notice.h"

SessionNotice& SessionNotice::instance() {
    static SessionNotice notice;
    return notice;
}

void SessionNotice::raiseExpired() {
    Q_EMIT expired();
}
