#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One request as the service received it, kept in arrival order for tests to inspect.
struct SeenRequest {
    QByteArray method;
    QString path;  // the URL's path, e.g. "/api/v1/login"
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;  // as sent, in order
    QList<QPair<QString, QString>> formFields;     // multipart/form-data fields, in order
    QByteArray body;

    // The first header of that name (compared without regard to case), or a null array.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
    bool hasHeader(const QByteArray& name) const {
        for (const auto& entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    }
};
