#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <boost/json/object.hpp>

// A multipart/form-data body: text fields in order.
class FormData {
public:
    FormData() = default;

    // One field per entry, in the object's order; text as is, null as empty text, other values as
    // their JSON text.
    static FormData fromMap(const boost::json::object& entries);

    void append(const QString& name, const QString& value) { m_fields.append({name, value}); }
    const QList<QPair<QString, QString>>& fields() const { return m_fields; }

private:
    QList<QPair<QString, QString>> m_fields;
};
