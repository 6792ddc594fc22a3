#pragma once

// The states of the application-wide user holder; it only ever has its initial one.
enum class UserState { UserInitial };
