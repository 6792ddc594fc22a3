#pragma once

#include <QString>
#include <boost/json/object.hpp>
#include <optional>
#include <string_view>

// One locale's table of texts: a JSON object whose nested objects give dotted keys.
class TranslationTable {
public:
    TranslationTable() = default;

    // Throws std::runtime_error when the text is not a JSON object.
    static TranslationTable parse(std::string_view json);

    // The text of `key`: the top-level entry of that exact name, or else, for a key with dots, the
    // entry reached part by part through nested objects. Nothing when absent or not a text.
    std::optional<QString> lookup(const QString& key) const;

private:
    boost::json::object m_root;
};
