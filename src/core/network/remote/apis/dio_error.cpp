/*
 * Builds a DioError, keeping the message as a std::string so that what() returns a lasting
 * pointer.
 */
#include "core/network/remote/apis/dio_error.h"

DioError::DioError(DioErrorKind kind, QString message, std::optional<DioResponse> response)
    : m_kind(kind),
      m_message(std::move(message)),
      m_response(std::move(response)),
      m_what(m_message.toStdString()) {}
