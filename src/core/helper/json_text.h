#pragma once

#include <boost/json/value.hpp>
#include <boost/system/error_code.hpp>
#include <string_view>

// The program's one way to read JSON text. It is Boost.JSON's parser, except that real numbers are
// converted exactly (the shortest text of a real reads back as that same real), which the stock
// parser of this Boost version does not guarantee: a stored real would drift on every load.
class JsonText {
public:
    JsonText() = delete;

    // Nesting deeper than this is refused rather than followed.
    static constexpr std::size_t kMaxDepth = 64;

    // The value of `text`; on malformed input `ec` is set and the result is null.
    static boost::json::value parse(std::string_view text, boost::system::error_code& ec);
    // As above, throwing std::runtime_error with the parser's message.
    static boost::json::value parse(std::string_view text);
};
