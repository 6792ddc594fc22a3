/*
 * Parses a locale's translation JSON into an object and answers key lookups. A lookup first tries
 * the whole key at the top level, then walks its dotted parts through nested objects.
 */
#include "core/helper/translation_table.h"

#include <QStringList>
#include <stdexcept>
#include "core/helper/json_text.h"

namespace {

std::optional<QString> asText(const boost::json::value* value) {
    // Entries that are not strings, such as numbers, objects or null, count as absent rather than
    // being turned into text.
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    const auto& text = value->get_string();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TranslationTable TranslationTable::parse(std::string_view json) {
    boost::system::error_code ec;
    boost::json::value root = JsonText::parse(json, ec);
    if (ec) {
        throw std::runtime_error("translation table is not valid JSON: " + ec.message());
    }
    if (!root.is_object()) {
        throw std::runtime_error("translation table is not a JSON object");
    }
    TranslationTable table;
    // Moving the object out of the parsed value avoids copying the whole table.
    table.m_root = std::move(root.get_object());
    return table;
}

std::optional<QString> TranslationTable::lookup(const QString& key) const {
    const std::string utf8 = key.toStdString();
    // An exact top-level match wins over a nested path: a flat key "a.b" is found before "a" ->
    // "b". If that entry exists but is not a string, the answer is nothing and the path is not
    // tried.
    if (const auto* direct = m_root.if_contains(utf8)) {
        return asText(direct);
    }
    if (!key.contains(QLatin1Char('.'))) {
        return std::nullopt;
    }
    const boost::json::object* level = &m_root;
    const QStringList parts = key.split(QLatin1Char('.'));
    // For example, "video.minutes.one" reads "video", then "minutes", then returns the "one" entry
    // as text. A part that is missing or not an object along the way ends the lookup with nothing.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto* entry = level->if_contains(parts[i].toStdString());
        if (entry == nullptr) {
            return std::nullopt;
        }
        if (i == parts.size() - 1) {
            return asText(entry);
        }
        if (!entry->is_object()) {
            return std::nullopt;
        }
        level = &entry->get_object();
    }
    return std::nullopt;
}
