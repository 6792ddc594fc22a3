/*
 * Manages the header list with names matched regardless of case: set replaces the first match in
 * place, remove drops every match, and lookup returns the first match.
 */
#include "core/network/remote/apis/request_options.h"

void RequestOptions::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            // The entry takes the caller's spelling of the name but keeps its position in the
            // list.
            entry = {name, value};
            return;
        }
    }
    headers.append({name, value});
}

void RequestOptions::removeHeader(const QByteArray& name) {
    headers.removeIf(
        [&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> RequestOptions::header(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return entry.second;
        }
    }
    return std::nullopt;
}
