#pragma once

#include "core/network/remote/apis/form_data.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

// One request on its way through the interceptors: what DioHelper will send.
struct RequestOptions {
    QByteArray method = "GET";
    QString path;  // relative to the base URL
    QUrl url;      // the base URL resolved with path and query
    std::optional<FormData> data;
    QList<QPair<QByteArray, QByteArray>> headers;

    // Sets a header, replacing one of the same name compared without regard to case.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
    std::optional<QByteArray> header(const QByteArray& name) const;
};
