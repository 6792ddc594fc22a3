#pragma once

// The theme holder's only state; every emission asks the frame to draw itself again.
enum class ThemeState { ThemeInitial };
