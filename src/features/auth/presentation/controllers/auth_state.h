#pragma once

// The sign-in states.
enum class AuthStates { AuthInitial, Loading, Success, Error, UpdateObscurePassword };
