#pragma once

#include <QString>

// What went wrong, as the final text to show the user (already translated, or the service's own
// words). ServerFailure's factories are the only way to make one.
class Failure {
public:
    virtual ~Failure() = default;
    Failure(const Failure&) = default;
    Failure& operator=(const Failure&) = default;

    QString message() const { return m_message; }

protected:
    explicit Failure(QString message) : m_message(std::move(message)) {}

private:
    QString m_message;
};
