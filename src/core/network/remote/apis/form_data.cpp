#include "core/network/remote/apis/form_data.h"

#include "core/helper/json_reader.h"

FormData FormData::fromMap(const boost::json::object& entries) {
    FormData form;
    for (const auto& entry : entries) {
        const auto& key = entry.key();
        form.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                    entry.value().is_null() ? QString() : JsonReader::valueText(entry.value()));
    }
    return form;
}
