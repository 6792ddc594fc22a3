#pragma once

#include <stdexcept>
#include <string>

// A JSON value of the wrong kind for the record field that reads it.
class JsonKindError : public std::runtime_error {
public:
    explicit JsonKindError(const std::string& what) : std::runtime_error(what) {}
};
