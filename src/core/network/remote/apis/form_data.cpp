/*
 * Builds a form body from a JSON object: one text field per key, kept in the object's iteration
 * order.
 */
#include "core/network/remote/apis/form_data.h"

#include "core/helper/json_value_text.h"

FormData FormData::fromMap(const boost::json::object& entries) {
    FormData form;
    for (const auto& entry : entries) {
        const auto& key = entry.key();
        // A null value is turned into empty text before JsonValueText is ever asked.
        form.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                    entry.value().is_null() ? QString() : JsonValueText::text(entry.value()));
    }
    return form;
}
