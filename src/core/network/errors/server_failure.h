#pragma once

#include "core/network/errors/failure.h"
#include "core/network/remote/apis/dio_error.h"
#include "core/network/remote/apis/dio_response.h"

#include <exception>
#include <optional>

// The one kind of Failure: turns whatever went wrong with a request into one message.
class ServerFailure : public Failure {
public:
    // Any error a repository caught: an HTTP client error is mapped by its kind, anything else
    // (a body of the wrong shape, a record that failed its conversion) is an unexpected error.
    static ServerFailure fromCatchError(std::exception_ptr error);
    static ServerFailure fromDioError(const DioError& error);
    // A response with a status the operation did not expect. Its body must be a JSON object
    // carrying `message` text or an `errors` object of arrays; otherwise this throws
    // std::runtime_error (which the repository's catch-all then maps).
    static ServerFailure fromResponse(const DioResponse& response);
    static ServerFailure fromStatusCode(std::optional<int> status);

private:
    explicit ServerFailure(QString message, bool network = false)
        : Failure(std::move(message), network) {}
    static ServerFailure fromKey(const char* key, bool network = false);
};
