/*
 * Defines the abstract backend's virtual destructor out of line, as the default.
 */
#include "core/media/player_backend.h"

PlayerBackend::~PlayerBackend() = default;
