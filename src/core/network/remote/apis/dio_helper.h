#pragma once

#include "core/network/remote/apis/dio_error.h"
#include "core/network/remote/apis/dio_interceptors.h"
#include "core/network/remote/apis/dio_response.h"
#include "core/network/remote/apis/form_data.h"
#include "core/network/remote/apis/request_options.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <boost/json/object.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;

// The one HTTP client of the program, talking to the learning service under the build-time base
// URL. Statuses below 500 come back as responses, whatever they are; 500 and above, and every
// network failure, are raised as DioError. Redirects are not followed, connections are kept alive,
// and TLS is always verified (the build may add one trusted authority). Every request ends: one
// that cannot connect (TLS handshake included) within kConnectBound fails as a connection timeout,
// and one that receives nothing for kIdleBound once connected fails as a receive timeout; an answer
// that keeps arriving, however slowly, is never cut, and nothing is sent again.
// A body larger than kMaxBodyBytes is refused (raised as unknown) rather than held in memory, and a
// large JSON body is parsed on a worker thread so the window keeps drawing meanwhile.
class DioHelper {
public:
    DioHelper() = delete;

    // Start-up step: makes the client, its single default header and its interceptor.
    static void init();

    // GET `path` (relative to the base URL). Query values: text as is, numbers and booleans as
    // their text, and each item of an array as its own parameter of the same name.
    static QCoro::Task<DioResponse> get(QString path,
                                        std::optional<boost::json::object> query = std::nullopt);
    // POST `path` with a form-data body, or with no body.
    static QCoro::Task<DioResponse> post(QString path, std::optional<FormData> data = std::nullopt);

    // A GET of `url` whose body the caller reads as it arrives (a lesson's video, in byte ranges):
    // the client's own manager, TLS configuration (extra authority included) and proxy, with
    // `headers` added. Redirects are followed only where they are no less safe (never from HTTPS
    // to HTTP). The caller owns the reply and bounds it with connectBound() and idleBound().
    static std::unique_ptr<QNetworkReply> openStream(
        const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers);
    static std::chrono::milliseconds connectBound() { return s_connectBound; }
    static std::chrono::milliseconds idleBound() { return s_idleBound; }

    // No answer of the service comes near this; a larger one is broken or hostile.
    static constexpr qint64 kMaxBodyBytes = qint64(16) * 1024 * 1024;
    // How much of a body may wait in the reply before it is taken.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    // How long a request may take to connect, and how long a connected one may go without a byte
    // arriving (a captive portal or a service being restarted takes requests and never answers).
    static constexpr std::chrono::milliseconds kConnectBound{30000};
    static constexpr std::chrono::milliseconds kIdleBound{30000};
    // JSON bodies larger than this are parsed off the user-interface thread.
    static constexpr qsizetype kInlineParseBytes = 256 * 1024;

    // The body as callers see it: JSON when `contentType` says JSON, else text (malformed UTF-8
    // replaced). JSON that does not parse raises DioError (unknown); with a status of 500 or more
    // it is kept as text instead, so that the status still makes it a bad response.
    static std::variant<boost::json::value, QString> decodeBody(int status,
                                                                const QByteArray& contentType,
                                                                const QByteArray& bytes);

    // `read` of a response's JSON body: at once for a small body, on a worker thread for a large
    // one (records from megabytes of JSON take a while), where the response is then also freed.
    // What `read` throws is raised here. `read` must touch nothing but its argument.
    template <typename T>
    static QCoro::Task<T> convert(DioResponse response, T (*read)(const boost::json::value& body));

    static QUrl baseUrl() { return s_baseUrl; }
    // The TLS settings of every request (the system's authorities, plus the build's extra one).
    // Built on first use: loading the TLS backend and the system's authorities costs start-up
    // time and memory that a screen making no request should not pay.
    static const QSslConfiguration& sslConfiguration();
    // True when `url` is on the service's own scheme, host and port.
    static bool isServiceUrl(const QUrl& url);

    // The kind of a failed exchange: a network failure before the connection was made is a
    // connection error (or timeout), anything later is unknown.
    static DioErrorKind kindOf(QNetworkReply::NetworkError error, const QString& message,
                               bool connected);

    // Test hooks: another base URL (the fake service's random port), shorter bounds, and back to
    // unstarted.
    static void setBaseUrlForTests(const QUrl& baseUrl);
    static void setBoundsForTests(std::chrono::milliseconds connect,
                                  std::chrono::milliseconds idle);
    static void resetForTests();

private:
    static QCoro::Task<DioResponse> request(RequestOptions options);
    static QCoro::Task<DioResponse> readResponse(QNetworkReply& reply, int status,
                                                 QByteArray bytes);

    static inline QPointer<QNetworkAccessManager> s_client;
    static inline QUrl s_baseUrl;
    static inline std::optional<QUrl> s_testBaseUrl;
    static inline std::chrono::milliseconds s_connectBound = kConnectBound;
    static inline std::chrono::milliseconds s_idleBound = kIdleBound;
    static inline std::optional<QSslConfiguration> s_sslConfiguration;
    static inline QList<QPair<QByteArray, QByteArray>> s_defaultHeaders;
    static inline std::unique_ptr<AppInterceptors> s_interceptors;
};

namespace dio_helper_detail {

template <typename T>
struct Converted {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `work` on Qt's thread pool and completes when it has run; afterwards the pages its parse
// freed go back to the system, off the window's thread. Kept out of line so that the thread
// pool's headers stay out of every file that includes this one.
QCoro::Task<> runOnWorker(std::function<void()> work);

}  // namespace dio_helper_detail

template <typename T>
QCoro::Task<T> DioHelper::convert(DioResponse response, T (*read)(const boost::json::value& body)) {
    if (response.bodyBytes <= kInlineParseBytes) {
        co_return read(response.json());
    }
    auto converted = std::make_shared<dio_helper_detail::Converted<T>>();
    auto owned = std::make_shared<const DioResponse>(std::move(response));
    std::function<void()> work = [converted, owned = std::move(owned), read]() mutable {
        // The worker takes the only reference to the response, which is therefore freed there.
        const std::shared_ptr<const DioResponse> body = std::move(owned);
        try {
            converted->value.emplace(read(body->json()));
        } catch (...) {
            converted->error = std::current_exception();
        }
    };
    co_await dio_helper_detail::runOnWorker(std::move(work));
    if (converted->error) {
        std::rethrow_exception(converted->error);
    }
    co_return std::move(*converted->value);
}
