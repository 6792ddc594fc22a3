#pragma once

// Which of the two themes the application frame uses.
enum class ThemeMode { Light, Dark };
