#include "core/state/state_holder_base.h"

#include "core/helper/log_categories.h"

#include <QDebug>

StateHolderBase::~StateHolderBase() = default;

void StateHolderBase::close() {
    if (m_closed) {
        return;
    }
    onClose();
    m_closed = true;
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
