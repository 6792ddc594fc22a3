#include "core/network/remote/apis/dio_helper.h"

#include "build_config.h"
#include "core/helper/json_text.h"
#include "core/helper/json_value_text.h"
#include "core/helper/static_state.h"
#include "core/network/remote/apis/dio_interceptors.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Hands the pages freed by a large body's parse back to the system: the worker threads' malloc
// arenas otherwise keep every page the parsed body took.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

const QList<QPair<QByteArray, QByteArray>> kDefaultHeaders = {{"Content-Type", "application/json"}};

// A body decoded on a worker thread; what it raised travels back with it. It travels behind a
// pointer: a future copies its result, and a copy of a JSON value is a deep one.
struct DecodedBody {
    std::variant<boost::json::value, QString> body;
    std::exception_ptr error;
};

std::shared_ptr<DecodedBody> decodeOffThread(int status, QByteArray contentType, QByteArray bytes) {
    auto decoded = std::make_shared<DecodedBody>();
    try {
        decoded->body = DioHelper::decodeBody(status, contentType, bytes);
    } catch (...) {
        decoded->error = std::current_exception();
    }
    return decoded;
}

struct ReplyDeleter {
    // Replies are finished from inside their own signal; they go on the next event-loop turn.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

void appendQueryValue(QUrlQuery& query, const QString& name, const boost::json::value& value) {
    if (value.is_array()) {
        for (const auto& item : value.get_array()) {
            appendQueryValue(query, name, item);
        }
        return;
    }
    query.addQueryItem(name, value.is_null() ? QString() : JsonValueText::text(value));
}

bool isJsonContentType(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "application/json" || mediaType == "text/json" ||
           mediaType.endsWith("+json");
}

// A boundary that is a plain token, so the content type needs no quoting.
QByteArray makeBoundary() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::global()->generate(bytes.begin(), bytes.end());
    return "orvane-" + bytes.toHex();
}

}  // namespace

void DioHelper::init() {
    s_baseUrl = s_testBaseUrl.value_or(QUrl(QString::fromUtf8(BuildConfig::kApiBaseUrl)));
    // School and campus networks often reach the web only through a proxy set in the environment
    // (http_proxy, https_proxy, no_proxy) or the desktop's settings. Every client of the program,
    // the picture loader's included, follows it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Owned by the application object, so it goes before Qt does.
    delete s_client.data();
    s_client = new QNetworkAccessManager(QCoreApplication::instance());
    s_client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    s_client->setTransferTimeout(0);

    s_sslConfiguration.reset();
    s_defaultHeaders = kDefaultHeaders;
    s_interceptors = std::make_unique<AppInterceptors>();
}

const QSslConfiguration& DioHelper::sslConfiguration() {
    if (!s_sslConfiguration) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        const QString extraCa = QString::fromUtf8(BuildConfig::kExtraCaResource);
        if (!extraCa.isEmpty()) {
            QFile file(extraCa);
            if (file.open(QIODevice::ReadOnly)) {
                configuration.addCaCertificates(QSslCertificate::fromData(file.readAll()));
            }
        }
        s_sslConfiguration = std::move(configuration);
    }
    return *s_sslConfiguration;
}

bool DioHelper::isServiceUrl(const QUrl& url) {
    return url.scheme() == s_baseUrl.scheme() && url.host() == s_baseUrl.host() &&
           url.port(443) == s_baseUrl.port(443);
}

void DioHelper::setBaseUrlForTests(const QUrl& baseUrl) {
    s_testBaseUrl = baseUrl;
    s_baseUrl = baseUrl;
}

void DioHelper::setBoundsForTests(std::chrono::milliseconds connect,
                                  std::chrono::milliseconds idle) {
    s_connectBound = connect;
    s_idleBound = idle;
}

void DioHelper::resetForTests() {
    s_connectBound = kConnectBound;
    s_idleBound = kIdleBound;
    delete s_client.data();
    s_client = nullptr;
    s_interceptors.reset();
    s_testBaseUrl.reset();
    s_sslConfiguration.reset();
    s_baseUrl = QUrl();
    s_defaultHeaders.clear();
}

[[maybe_unused]] const bool kDioHelperResetRegistered =
    StaticState::add("DioHelper", &DioHelper::resetForTests);

QCoro::Task<DioResponse> DioHelper::get(QString path, std::optional<boost::json::object> query) {
    RequestOptions options;
    options.method = "GET";
    options.path = path;
    QUrl url = s_baseUrl.resolved(QUrl(path));
    if (query && !query->empty()) {
        QUrlQuery items;
        for (const auto& entry : *query) {
            const auto& key = entry.key();
            appendQueryValue(items,
                             QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                             entry.value());
        }
        url.setQuery(items);
    }
    options.url = url;
    co_return co_await request(std::move(options));
}

QCoro::Task<DioResponse> DioHelper::post(QString path, std::optional<FormData> data) {
    s_defaultHeaders = kDefaultHeaders;
    RequestOptions options;
    options.method = "POST";
    options.path = path;
    options.url = s_baseUrl.resolved(QUrl(path));
    options.data = std::move(data);
    co_return co_await request(std::move(options));
}

std::unique_ptr<QNetworkReply> DioHelper::openStream(
    const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers) {
    Q_ASSERT(s_client);
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(0);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return std::unique_ptr<QNetworkReply>(s_client->get(request));
}

QCoro::Task<DioResponse> DioHelper::request(RequestOptions options) {
    Q_ASSERT(s_client);
    options.headers = s_defaultHeaders;
    // The client's own content-type step, before the interceptor.
    QByteArray boundary;
    if (options.data) {
        boundary = makeBoundary();
        options.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    }
    s_interceptors->onRequest(options);

    QNetworkRequest request(options.url);
    request.setSslConfiguration(sslConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);
    for (const auto& [name, value] : options.headers) {
        request.setRawHeader(name, value);
    }

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (options.data) {
        auto body = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        body->setBoundary(boundary);
        for (const auto& [name, value] : options.data->fields()) {
            QHttpPart part;
            QString quoted = name;
            quoted.replace(QLatin1Char('"'), QStringLiteral("%22"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(quoted));
            part.setBody(value.toUtf8());
            body->append(part);
        }
        reply.reset(s_client->post(request, body.get()));
        body.release()->setParent(reply.get());
    } else if (options.method == "POST") {
        reply.reset(s_client->post(request, QByteArray()));
    } else {
        reply.reset(s_client->get(request));
    }

    // Whether a failure came while connecting or later: once the TLS session stands (or the
    // request went out) the connection was made. Qt does not report requestSent for a POST
    // without a body, so the TLS session is the mark that holds for every request.
    auto connected = std::make_shared<bool>(false);
    QNetworkReply* const watched = reply.get();
    // The wait is bounded by our own timer, not Qt's transfer timeout, which neither tells
    // connecting from waiting for an answer nor gives the two their own bound. Every sign of life
    // starts the wait again: the connection standing, the request going out, headers or body
    // bytes arriving, the upload moving. So a slow answer that keeps coming is never cut.
    // A request that goes out on a connection kept alive from an earlier one never starts
    // connecting, and Qt then reports neither the TLS session nor, for a POST without a body,
    // the request going out: it is connected from the start.
    auto timedOut = std::make_shared<std::optional<DioErrorKind>>();
    auto startedConnecting = std::make_shared<bool>(false);
    auto* bound = new QTimer(watched);
    bound->setSingleShot(true);
    bound->setInterval(s_connectBound);
    QObject::connect(
        bound, &QTimer::timeout, watched, [watched, connected, startedConnecting, timedOut] {
            *timedOut = *connected || !*startedConnecting ? DioErrorKind::ReceiveTimeout
                                                          : DioErrorKind::ConnectionTimeout;
            watched->abort();
        });
    QObject::connect(watched, &QNetworkReply::socketStartedConnecting, bound,
                     [bound, startedConnecting] {
                         *startedConnecting = true;
                         bound->start(s_connectBound);
                     });
    const auto alive = [bound, connected, startedConnecting] {
        bound->start(*connected || !*startedConnecting ? s_idleBound : s_connectBound);
    };
    const auto madeConnection = [connected, alive] {
        *connected = true;
        alive();
    };
    QObject::connect(watched, &QNetworkReply::requestSent, bound, madeConnection);
    QObject::connect(watched, &QNetworkReply::encrypted, bound, madeConnection);
    QObject::connect(watched, &QNetworkReply::metaDataChanged, bound, alive);
    QObject::connect(watched, &QNetworkReply::downloadProgress, bound, alive);
    QObject::connect(watched, &QNetworkReply::uploadProgress, bound, alive);
    bound->start();
    // A body beyond the limit is cut off as soon as its announced or received size shows it.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                     [watched, tooLarge](qint64 received, qint64 total) {
                         if (!*tooLarge && (received > kMaxBodyBytes || total > kMaxBodyBytes)) {
                             *tooLarge = true;
                             watched->abort();
                         }
                     });
    // The body is taken as it arrives, in small pieces: reading megabytes at once would hold the
    // window still.
    watched->setReadBufferSize(kReadBufferBytes);
    auto received = std::make_shared<QByteArray>();
    QObject::connect(watched, &QNetworkReply::readyRead, watched, [watched, received] {
        if (received->isEmpty()) {
            // One allocation for an announced length, not a copy at each growth.
            const qint64 announced =
                watched->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            received->reserve(std::clamp<qint64>(announced, 0, kMaxBodyBytes));
        }
        // Exactly what is buffered, in one pass.
        received->append(watched->read(watched->bytesAvailable()));
    });
    co_await reply.get();
    bound->stop();
    if (*timedOut) {
        const bool connecting = **timedOut == DioErrorKind::ConnectionTimeout;
        const auto seconds = (connecting ? s_connectBound : s_idleBound).count() / 1000.0;
        throw DioError(**timedOut,
                       connecting
                           ? QStringLiteral("No connection was made within %1 s").arg(seconds)
                           : QStringLiteral("Nothing arrived for %1 s").arg(seconds));
    }
    if (*tooLarge) {
        throw DioError(DioErrorKind::Unknown,
                       QStringLiteral("The response is larger than %1 bytes").arg(kMaxBodyBytes));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // A network-layer failure (1..199) means the exchange broke off, even after a status line.
    const bool broken = error != QNetworkReply::NoError && error < 200;
    if (!status.isValid() || broken) {
        const QString message = reply->errorString();
        throw DioError(kindOf(error, message, *connected || status.isValid()), message);
    }
    received->append(reply->readAll());
    DioResponse response = co_await readResponse(*reply, status.toInt(), std::move(*received));
    if (response.statusCode >= 500) {
        const QString message =
            QStringLiteral("The request failed with status %1").arg(response.statusCode);
        throw DioError(DioErrorKind::BadResponse, message, std::move(response));
    }
    co_await s_interceptors->onResponse(response);
    co_return response;
}

QCoro::Task<DioResponse> DioHelper::readResponse(QNetworkReply& reply, int status,
                                                 QByteArray bytes) {
    DioResponse response;
    response.statusCode = status;
    response.headers = reply.rawHeaderPairs();
    response.bodyBytes = bytes.size();
    const QByteArray contentType = reply.rawHeader("Content-Type");
    if (bytes.size() <= kInlineParseBytes) {
        response.body = decodeBody(status, contentType, bytes);
        co_return response;
    }
    // A large body would hold the window still for as long as it takes to parse.
    QFuture<std::shared_ptr<DecodedBody>> work =
        QtConcurrent::run(&decodeOffThread, status, contentType, bytes);
    const std::shared_ptr<DecodedBody> decoded = co_await work;
    if (decoded->error) {
        std::rethrow_exception(decoded->error);
    }
    response.body = std::move(decoded->body);
    co_return response;
}

std::variant<boost::json::value, QString> DioHelper::decodeBody(int status,
                                                                const QByteArray& contentType,
                                                                const QByteArray& bytes) {
    if (!isJsonContentType(contentType)) {
        // Malformed UTF-8 is replaced, not rejected.
        return QString::fromUtf8(bytes);
    }
    if (bytes.trimmed().isEmpty()) {
        return boost::json::value(nullptr);
    }
    boost::system::error_code parseError;
    boost::json::value value = JsonText::parse(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), parseError);
    if (parseError && status >= 500) {
        // A failing server's broken body must not hide that it failed: it stays text, and the
        // status makes it a bad response.
        return QString::fromUtf8(bytes);
    }
    if (parseError) {
        throw DioError(DioErrorKind::Unknown, QStringLiteral("The response is not valid JSON: ") +
                                                  QString::fromStdString(parseError.message()));
    }
    return value;
}

DioErrorKind DioHelper::kindOf(QNetworkReply::NetworkError error, const QString& message,
                               bool connected) {
    const bool connecting = !connected && error != QNetworkReply::NoError && error < 200;
    if (!connecting) {
        return DioErrorKind::Unknown;
    }
    if (message.contains(QLatin1String("timed out"), Qt::CaseInsensitive)) {
        return DioErrorKind::ConnectionTimeout;
    }
    return DioErrorKind::ConnectionError;
}

QCoro::Task<> dio_helper_detail::runOnWorker(std::function<void()> work) {
    QFuture<void> done = QtConcurrent::run(std::move(work));
    co_await done;
    // Trimming takes a few milliseconds after a large list.
    (void)QtConcurrent::run(&releaseFreedMemory);
}
