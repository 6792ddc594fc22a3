#pragma once

#include <QString>
#include <functional>
#include <optional>

// Form field checks: each gives the error text to show, or nothing when the value passes.
class AppValidators {
public:
    AppValidators() = delete;

    using Validator = std::function<std::optional<QString>(const std::optional<QString>&)>;

    // Passes any text of at least one character (a single blank included).
    static std::optional<QString> required(const std::optional<QString>& value);
};
