#include "core/state/state_holder_base.h"

#include "core/helper/log_categories.h"

#include <QDebug>

StateHolderBase::~StateHolderBase() = default;

void StateHolderBase::close() {
    if (m_closed) {
        return;
    }
    // An aborted read ends at once, inside the abort, and lets go of its reference: the holder
    // must outlive this call even when that was the last one.
    const std::shared_ptr<StateHolderBase> self = weak_from_this().lock();
    onClose();
    m_closed = true;
    // Closed first, so that the reads ending now see a holder nobody listens to any more.
    m_readAbort.abort();
    Q_EMIT closed();
}

bool StateHolderBase::deliver() {
    if (m_closed) {
        qCWarning(lcState).noquote() << "Cannot emit new states after calling close";
        return false;
    }
    Q_EMIT stateEmitted();
    return true;
}
