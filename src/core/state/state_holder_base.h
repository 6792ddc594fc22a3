#pragma once

#include "core/helper/abort_token.h"

#include <QObject>
#include <memory>

// The untyped half of a state holder: closing, the refusal to emit after close, and the signal that
// delivers every emission. It lives here because moc cannot process the class template on top.
//
// Holders are owned through std::shared_ptr (see makeHolder). Every asynchronous operation takes a
// keepAlive() reference before its first suspension, so closing a holder or dropping the owner's
// reference never frees memory that a suspended operation still uses.
//
// Closing also aborts the holder's reads under way (those handed readAbort()): nobody waits for
// their answers, and left running each would hold one of the few connections to the service.
// Writes are not handed the token: one that was sent runs to its end.
class StateHolderBase : public QObject, public std::enable_shared_from_this<StateHolderBase> {
    Q_OBJECT

public:
    ~StateHolderBase() override;

    bool isClosed() const { return m_closed; }

    // Ends the stream of states, then aborts the reads under way. Subclasses release their
    // resources in onClose() first.
    void close();

    // Fires when the holder closes; reads take it, writes do not.
    const AbortToken* readAbort() const { return &m_readAbort; }

    // A strong reference that an operation holds while it is suspended.
    std::shared_ptr<StateHolderBase> keepAlive() { return shared_from_this(); }

Q_SIGNALS:
    // Delivered once per accepted emission, two of the same kind in a row included.
    void stateEmitted();
    void closed();

protected:
    StateHolderBase() = default;

    // Returns false (and delivers nothing) when the holder is closed; the operation stops there.
    bool deliver();
    virtual void onClose() {}

private:
    bool m_closed = false;
    AbortToken m_readAbort;
};

// Makes a holder owned by a shared pointer, the only way holders are made.
template <typename T, typename... Args>
std::shared_ptr<T> makeHolder(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
}
