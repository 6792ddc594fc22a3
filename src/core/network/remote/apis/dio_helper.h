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
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The one HTTP client of the program, talking to the learning service under the build-time base
// URL. Statuses below 500 come back as responses, whatever they are; 500 and above, and every
// network failure, are raised as DioError. Redirects are not followed, nothing times out,
// connections are kept alive, and TLS is always verified (the build may add one trusted authority).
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

    static QUrl baseUrl() { return s_baseUrl; }
    // The TLS settings of every request (the system's authorities, plus the build's extra one).
    static QSslConfiguration sslConfiguration() { return s_sslConfiguration; }
    // True when `url` is on the service's own scheme, host and port.
    static bool isServiceUrl(const QUrl& url);

    // The kind of a failed reply that carried no HTTP status.
    static DioErrorKind kindOf(QNetworkReply::NetworkError error, const QString& message,
                               bool requestSent);

    // Test hooks: another base URL (the fake service's random port), and back to unstarted.
    static void setBaseUrlForTests(const QUrl& baseUrl);
    static void resetForTests();

private:
    static QCoro::Task<DioResponse> request(RequestOptions options);
    static DioResponse readResponse(QNetworkReply& reply, int status);

    static inline QPointer<QNetworkAccessManager> s_client;
    static inline QUrl s_baseUrl;
    static inline std::optional<QUrl> s_testBaseUrl;
    static inline QSslConfiguration s_sslConfiguration;
    static inline QList<QPair<QByteArray, QByteArray>> s_defaultHeaders;
    static inline std::unique_ptr<AppInterceptors> s_interceptors;
};
