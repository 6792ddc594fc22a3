#pragma once

#include <coroutine>
#include <memory>

// The completion of one navigator route: a coroutine that awaits it resumes once the route has
// left the stack. The navigator completes every route it drops, also when it is destroyed itself,
// so no awaiting coroutine is left suspended for ever (its frame would leak).
class RouteCompletion {
public:
    bool isDone() const { return m_done; }

    // Marks the route as gone and resumes the waiter, once.
    void complete() {
        if (m_done) {
            return;
        }
        m_done = true;
        if (m_waiter) {
            std::coroutine_handle<> waiter = m_waiter;
            m_waiter = nullptr;
            waiter.resume();
        }
    }

    struct Awaiter {
        std::shared_ptr<RouteCompletion> completion;

        bool await_ready() const noexcept { return completion->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept {
            completion->m_waiter = waiter;
        }
        void await_resume() const noexcept {}
    };

    // `co_await RouteCompletion::wait(completion);` The awaiter shares ownership, so the
    // completion outlives the route that made it.
    static Awaiter wait(std::shared_ptr<RouteCompletion> completion) {
        return Awaiter{std::move(completion)};
    }

private:
    bool m_done = false;
    std::coroutine_handle<> m_waiter;
};
