#pragma once

#include "core/network/remote/apis/dio_response.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

// The kinds of HTTP client failure, in their fixed order. With this client's configuration only
// connection timeout, receive timeout, bad response, connection error and unknown arise, and
// cancel for a read whose abort token fired (nobody waits for it, so nobody sees it).
enum class DioErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancel,
    ConnectionError,
    Unknown,
};

// A failed request as DioHelper raises it.
class DioError : public std::exception {
public:
    DioError(DioErrorKind kind, QString message, std::optional<DioResponse> response = {});

    DioErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // Attached for bad response (a status of 500 or more).
    const std::optional<DioResponse>& response() const { return m_response; }
    // The exchange broke off after the connection was made (reset, closed before the answer
    // ended), as opposed to an answer that arrived whole but could not be read.
    bool brokenOff() const { return m_brokenOff; }
    void setBrokenOff(bool brokenOff) { m_brokenOff = brokenOff; }

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    DioErrorKind m_kind;
    QString m_message;
    std::optional<DioResponse> m_response;
    std::string m_what;
    bool m_brokenOff = false;
};
