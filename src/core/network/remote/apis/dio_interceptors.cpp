#include "core/network/remote/apis/dio_interceptors.h"

#include "core/helper/app_locales.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/network/remote/apis/session_notice.h"

void AppInterceptors::onRequest(RequestOptions& options) {
    const std::optional<QString> token = CacheHelper::getText(QStringLiteral("token"));
    options.setHeader("Accept", "application/json");
    // QLocale's language codes already use the current forms ("ar", "en").
    options.setHeader("Accept-Language",
                      AppLocales::languageCode(AppLocales::currentLocale()).toLatin1());
    // The bearer token is only ever sent to the service itself.
    if (token && DioHelper::isServiceUrl(options.url)) {
        options.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
}

QCoro::Task<> AppInterceptors::onResponse(const DioResponse& response) {
    if (response.statusCode == 401) {
        co_await CacheHelper::remove();
        // The application layer replaces the screens at once, before the answer goes on.
        SessionNotice::instance().raiseExpired();
    }
}
