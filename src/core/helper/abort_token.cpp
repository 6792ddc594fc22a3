/*
 * Fires aborted at most once; a call after it has fired, including the destructor's call, does
 * nothing.
 */
#include "core/helper/abort_token.h"

AbortToken::AbortToken(QObject* parent) : QObject(parent) {}

AbortToken::~AbortToken() {
    abort();
}

void AbortToken::abort() {
    if (m_aborted) {
        return;
    }
    m_aborted = true;
    Q_EMIT aborted();
}
