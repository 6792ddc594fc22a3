/*
 * Parses JSON text into a Boost.JSON value by driving basic_parser with the ExactNumbers handler,
 * which pushes each parse event onto a value_stack the way Boost's DOM parser does. Integers are
 * kept as the parser reports them. For reals, the handler collects the literal's full text from
 * the pieces the parser passes in and converts it again with std::from_chars. parse() resets the
 * stack, feeds the whole text in one write_some call and rejects anything left over; the second
 * overload turns the error code into an exception.
 */
#include "core/helper/json_text.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>
#include <charconv>
#include <stdexcept>
#include <string>

namespace {

// Builds the value on a value_stack like Boost's own DOM parser, but converts reals from their
// text.
struct ExactNumbers {
    // The limits are set to the largest size_t, so the handler adds no bound of its own on the
    // size of objects, arrays, keys or strings.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    boost::json::value_stack stack;
    // Holds the text of the number being read, built up across on_number_part calls when the
    // parser splits a literal. It is cleared once the number is pushed.
    std::string number;

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }
    bool on_object_begin(boost::system::error_code&) { return true; }
    // `n` is the count the parser reports for the object; push_object takes that many key/value
    // pairs off the stack to build it.
    bool on_object_end(std::size_t n, boost::system::error_code&) {
        stack.push_object(n);
        return true;
    }
    bool on_array_begin(boost::system::error_code&) { return true; }
    bool on_array_end(std::size_t n, boost::system::error_code&) {
        stack.push_array(n);
        return true;
    }
    bool on_key_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        stack.push_key(s);
        return true;
    }
    bool on_string_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        stack.push_string(s);
        return true;
    }
    bool on_number_part(boost::json::string_view s, boost::system::error_code&) {
        number.append(s.data(), s.size());
        return true;
    }
    // Clearing here keeps text gathered for an integer out of the next real's text.
    bool on_int64(std::int64_t i, boost::json::string_view, boost::system::error_code&) {
        number.clear();
        stack.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, boost::json::string_view, boost::system::error_code&) {
        number.clear();
        stack.push_uint64(u);
        return true;
    }
    // `s` is the last piece of the literal. Joined to the earlier pieces it gives the whole text
    // (for example "0.1"), which from_chars reads to the nearest double.
    bool on_double(double d, boost::json::string_view s, boost::system::error_code&) {
        number.append(s.data(), s.size());
        double exact = d;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), exact);
        // Out of range keeps the parser's own answer (an infinity or zero).
        stack.push_double(result.ec == std::errc() ? exact : d);
        number.clear();
        return true;
    }
    bool on_bool(bool b, boost::system::error_code&) {
        stack.push_bool(b);
        return true;
    }
    bool on_null(boost::system::error_code&) {
        stack.push_null();
        return true;
    }
    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }
};

}  // namespace

boost::json::value JsonText::parse(std::string_view text, boost::system::error_code& ec) {
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    boost::json::basic_parser<ExactNumbers> parser(options);
    // The value_stack has to be reset before the first push of a new document.
    parser.handler().stack.reset();
    // Passing `false` for more tells the parser the text is complete, so a value that is cut short
    // is an error rather than a wait for more input.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (ec) {
        return nullptr;
    }
    // write_some stops after one complete value. Any text it did not use, such as the "x" in
    // "[1]x", makes the whole input invalid.
    if (used < text.size()) {
        ec = boost::json::error::extra_data;
        return nullptr;
    }
    return parser.handler().stack.release();
}

// This is the throwing form, for callers that have no error code to pass around.
boost::json::value JsonText::parse(std::string_view text) {
    boost::system::error_code ec;
    boost::json::value value = parse(text, ec);
    if (ec) {
        throw std::runtime_error("not valid JSON: " + ec.message());
    }
    return value;
}
