/*
 * Turns each way a request can fail into one ServerFailure message: caught exceptions, HTTP client
 * errors by kind, error bodies, and bare status codes. Fixed messages all go through fromKey,
 * which looks the key up in Localization. Only fromResponse passes along the service's own words.
 * The network flag is set only where fromDioError chooses it.
 */
#include "core/network/errors/server_failure.h"

#include "core/helper/json_value_text.h"
#include "core/helper/localization.h"

#include <QStringList>
#include <stdexcept>

ServerFailure ServerFailure::fromKey(const char* key, bool network) {
    return ServerFailure(Localization::text(QString::fromLatin1(key)), network);
}

// The exception is rethrown so it can be sorted by type. Anything that is not a DioError,
// including the runtime_error fromResponse throws, becomes the unexpected-error text with the
// network flag off.
ServerFailure ServerFailure::fromCatchError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DioError& dioError) {
        return fromDioError(dioError);
    } catch (...) {
        return fromKey("failure.unexpected_error");
    }
}

ServerFailure ServerFailure::fromDioError(const DioError& error) {
    // The three timeouts, BadResponse and ConnectionError are flagged as network failures.
    // BadCertificate and Cancel are not.
    switch (error.kind()) {
        case DioErrorKind::ConnectionTimeout:
            return fromKey("failure.dio.connection_timeout", true);
        case DioErrorKind::SendTimeout:
            return fromKey("failure.dio.send_timeout", true);
        case DioErrorKind::ReceiveTimeout:
            return fromKey("failure.dio.receive_timeout", true);
        case DioErrorKind::BadCertificate:
            return fromKey("failure.dio.ops_error");
        case DioErrorKind::BadResponse:
            return fromKey("failure.dio.ops_error", true);
        case DioErrorKind::Cancel:
            return fromKey("failure.dio.request_canceled");
        case DioErrorKind::ConnectionError:
            return fromKey("failure.dio.connection_error", true);
        case DioErrorKind::Unknown:
            break;
    }
    // Reached for Unknown and for any kind not listed above. Here the network flag is copied from
    // error.brokenOff().
    return fromKey("failure.dio.unexpected_error", error.brokenOff());
}

ServerFailure ServerFailure::fromResponse(const DioResponse& response) {
    const auto* body = response.json().if_object();
    if (!response.isJson() || body == nullptr) {
        throw std::runtime_error("the error response's body is not a JSON object");
    }
    const auto* errors = body->if_contains("errors");
    // When "errors" is missing or null, the body must carry a string "message", which is shown as
    // is.
    if (errors == nullptr || errors->is_null()) {
        const auto* message = body->if_contains("message");
        if (message == nullptr || !message->is_string()) {
            throw std::runtime_error("the error response has neither errors nor a message text");
        }
        return ServerFailure(JsonValueText::toQString(message->get_string()));
    }
    if (!errors->is_object()) {
        throw std::runtime_error("the error response's errors entry is not an object");
    }
    // An "errors" object with no fields gives no detail, so the text comes from the status code
    // instead.
    if (errors->get_object().empty()) {
        return fromStatusCode(response.statusCode);
    }
    QStringList lines;
    // Boost.JSON keeps the body's own order of keys.
    for (const auto& entry : errors->get_object()) {
        if (!entry.value().is_array()) {
            throw std::runtime_error("an entry of the error response's errors is not an array");
        }
        const auto& messages = entry.value().get_array();
        if (messages.empty()) {
            continue;
        }
        const auto& key = entry.key();
        lines << QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) +
                     QStringLiteral(": ") + JsonValueText::text(messages.front());
    }
    return ServerFailure(lines.join(QLatin1Char('\n')));
}

ServerFailure ServerFailure::fromStatusCode(std::optional<int> status) {
    // A missing status counts as 0 and gets the default text, as does any code not listed, such as
    // 422.
    switch (status.value_or(0)) {
        case 400:
            return fromKey("failure.code.400");
        case 401:
            return fromKey("failure.code.401");
        case 403:
            return fromKey("failure.code.403");
        case 404:
            return fromKey("failure.code.404");
        case 500:
            return fromKey("failure.code.500");
        default:
            return fromKey("failure.code.default");
    }
}
