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
    // The service could not be reached or gave no answer (no connection, a time-out, refused, cut
    // off, a status of 500 or more): the same request may well succeed later. A refusal by the
    // service (4xx) or an answer of the wrong shape is not.
    bool isNetworkFailure() const { return m_network; }

protected:
    explicit Failure(QString message, bool network = false)
        : m_message(std::move(message)), m_network(network) {}

private:
    QString m_message;
    bool m_network = false;
};
