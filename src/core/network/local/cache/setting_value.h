#pragma once

#include <QString>
#include <variant>

// A value the settings store can hold: text, integer, boolean or real number, and nothing else.
using SettingValue = std::variant<QString, qint64, bool, double>;
