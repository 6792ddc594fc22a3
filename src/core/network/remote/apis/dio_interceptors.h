#pragma once

#include "core/network/remote/apis/dio_response.h"
#include "core/network/remote/apis/request_options.h"

#include <qcoro/qcorotask.h>

// Sits between every request and the network: adds the headers the service expects on the way
// out, and ends the session on a 401 on the way back.
class AppInterceptors {
public:
    // Adds "Accept", "Accept-Language" (the request language) and, when a token is stored and the
    // request goes to the service itself, "Authorization: Bearer <token>".
    void onRequest(RequestOptions& options);

    // On 401: forgets the token, then raises SessionNotice's expired notice (the application
    // replaces the screen stack with a new sign-in screen). The response goes on to the caller
    // either way.
    QCoro::Task<> onResponse(const DioResponse& response);
};
