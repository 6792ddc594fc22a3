// Any bytes as the body of an error answer, decoded as the client decodes it and turned into a
// failure the way a repository does: a failure always comes out, with the service's own message
// kept exactly when the body carries one.
#include "core/helper/json_value_text.h"
#include "core/helper/localization.h"
#include "core/network/errors/server_failure.h"
#include "core/network/remote/apis/dio_helper.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::array<int, 8> kStatuses = {400, 401, 403, 404, 409, 422, 500, 503};
constexpr std::array<const char*, 4> kContentTypes = {
    "application/json", "application/problem+json; charset=utf-8", "text/html", ""};

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// What a repository makes of an answer with an unexpected status.
ServerFailure failureOf(int status, const QByteArray& contentType, const QByteArray& bytes) {
    try {
        DioResponse response;
        response.statusCode = status;
        response.body = DioHelper::decodeBody(status, contentType, bytes);
        if (status >= 500) {
            return ServerFailure::fromDioError(
                DioError(DioErrorKind::BadResponse, QStringLiteral("server error"), response));
        }
        const ServerFailure failure = ServerFailure::fromResponse(response);
        // A body with a message text and no errors shows that text as it is.
        const auto* body = response.json().if_object();
        if (response.isJson() && body != nullptr) {
            const auto* errors = body->if_contains("errors");
            const auto* message = body->if_contains("message");
            if ((errors == nullptr || errors->is_null()) && message != nullptr &&
                failure.message() != JsonValueText::toQString(message->get_string())) {
                std::abort();
            }
        }
        return failure;
    } catch (const DioError&) {
        return ServerFailure::fromCatchError(std::current_exception());
    } catch (const std::runtime_error&) {
        return ServerFailure::fromCatchError(std::current_exception());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Missing translation keys are logged; a fuzzer has no use for millions of those lines.
    qInstallMessageHandler(quiet);
    (void)Localization::text(QStringLiteral("failure.unexpected_error"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the status and the content type; the rest is the body.
    const int status = kStatuses[data[0] % kStatuses.size()];
    const QByteArray contentType(
        kContentTypes[(data[0] / kStatuses.size()) % kContentTypes.size()]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    (void)failureOf(status, contentType, bytes);
    return 0;
}
