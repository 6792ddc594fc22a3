/*
 * Parses a multipart/form-data body into its fields: boundary() takes the delimiter from the
 * Content-Type, and parse() walks the body from delimiter to delimiter, taking each part's
 * Content-Disposition name and the bytes up to the next delimiter. Any malformed step rejects the
 * whole form, and fields keep their order, duplicates included.
 */
#include "multipart_form.h"

namespace {

// The value of `name="..."` in a Content-Disposition header.
std::optional<QByteArray> dispositionName(const QByteArray& disposition) {
    for (QByteArray part : disposition.split(';')) {
        part = part.trimmed();
        // Case-sensitive, and only at a parameter's start, so `filename="a.txt"` never matches.
        if (part.startsWith("name=")) {
            QByteArray value = part.mid(5);
            // A lone `"` stays as it is; only a pair around the value is stripped.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> MultipartForm::boundary(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    if (parts.isEmpty() || parts.first().trimmed().toLower() != "multipart/form-data") {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        if (part.toLower().startsWith("boundary=")) {
            QByteArray value = part.mid(9);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            // `boundary=""` counts as no boundary.
            if (value.isEmpty()) {
                return std::nullopt;
            }
            return value;
        }
    }
    return std::nullopt;
}

std::optional<QList<QPair<QString, QString>>> MultipartForm::parse(const QByteArray& body,
                                                                   const QByteArray& boundary) {
    const QByteArray delimiter = "--" + boundary;
    QList<QPair<QString, QString>> fields;
    // Any preamble before the first delimiter is skipped.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0) {
        return std::nullopt;
    }
    while (true) {
        at += delimiter.size();
        // After a delimiter, "--" closes the form and CRLF opens a part; anything else is
        // malformed.
        if (body.mid(at, 2) == "--") {
            return fields;  // closing delimiter
        }
        if (body.mid(at, 2) != "\r\n") {
            return std::nullopt;
        }
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0) {
            return std::nullopt;
        }
        std::optional<QByteArray> name;
        // Lines keep their trailing '\r', which the trims around the colon drop.
        for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-disposition") {
                name = dispositionName(line.mid(colon + 1).trimmed());
            }
        }
        const qsizetype valueStart = headersEnd + 4;
        // The CRLF before the delimiter belongs to the delimiter, not the value.
        const qsizetype next = body.indexOf("\r\n" + delimiter, valueStart);
        // A part without a name rejects the whole form.
        if (next < 0 || !name) {
            return std::nullopt;
        }
        fields.append(
            {QString::fromUtf8(*name), QString::fromUtf8(body.mid(valueStart, next - valueStart))});
        // Leaves `at` on the delimiter itself, which the loop then steps over.
        at = next + 2;
    }
}
