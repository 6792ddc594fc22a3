#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Reads a multipart/form-data body into its fields, in order. QtHttpServer hands the body over raw.
class MultipartForm {
public:
    MultipartForm() = delete;

    // The boundary parameter of a Content-Type value, quoted or not; nothing when it is not a
    // multipart/form-data type with a boundary.
    static std::optional<QByteArray> boundary(const QByteArray& contentType);

    // The form's fields (name, UTF-8 value) in body order; nothing when the body is malformed.
    static std::optional<QList<QPair<QString, QString>>> parse(const QByteArray& body,
                                                               const QByteArray& boundary);
};
