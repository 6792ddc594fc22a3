#pragma once

#include "core/network/errors/failure.h"

#include <QString>
#include <utility>
#include <variant>

// The result of a repository operation: a failure or the value. Made once, never changed.
template <typename T>
class Outcome {
public:
    static Outcome failure(Failure failure) { return Outcome(std::move(failure)); }
    static Outcome success(T value) { return Outcome(std::move(value)); }

    bool isFailure() const { return m_side.index() == 0; }

    // Calls exactly one of the two handlers, once, and gives its result.
    template <typename OnFailure, typename OnSuccess>
    auto fold(OnFailure&& onFailure, OnSuccess&& onSuccess) const {
        if (const auto* failure = std::get_if<Failure>(&m_side)) {
            return std::forward<OnFailure>(onFailure)(*failure);
        }
        return std::forward<OnSuccess>(onSuccess)(std::get<T>(m_side));
    }

    // The failure's message, the text a holder shows; empty for a success.
    QString failureMessage() const {
        return fold([](const Failure& failure) { return failure.message(); },
                    [](const T&) { return QString(); });
    }

    // The value of a success, else `fallback`.
    T valueOr(T fallback) const {
        return fold([&fallback](const Failure&) { return std::move(fallback); },
                    [](const T& value) { return value; });
    }

private:
    explicit Outcome(Failure failure) : m_side(std::in_place_index<0>, std::move(failure)) {}
    explicit Outcome(T value) : m_side(std::in_place_index<1>, std::move(value)) {}

    std::variant<Failure, T> m_side;
};
