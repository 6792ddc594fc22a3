#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <boost/json/value.hpp>
#include <variant>

// A response as callers of DioHelper see it: the status code and the body, decoded as JSON when the
// content type says JSON and kept as text otherwise.
struct DioResponse {
    int statusCode = 0;
    std::variant<boost::json::value, QString> body;
    // The response's headers as received (e.g. Location of a redirect that was not followed).
    QList<QPair<QByteArray, QByteArray>> headers;
    // The body's size in bytes as received.
    qsizetype bodyBytes = 0;

    bool isJson() const { return std::holds_alternative<boost::json::value>(body); }
    // The decoded JSON; a null value when the body was text.
    const boost::json::value& json() const {
        static const boost::json::value none;
        const auto* value = std::get_if<boost::json::value>(&body);
        return value != nullptr ? *value : none;
    }
    // The body's text; empty when the body was JSON.
    QString text() const {
        const auto* value = std::get_if<QString>(&body);
        return value != nullptr ? *value : QString();
    }
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};
