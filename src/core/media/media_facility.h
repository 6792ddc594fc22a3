#pragma once

#include <QtGlobal>

// Readies Qt's GStreamer media backend for the lesson videos, once, before the first player:
// - network videos are buffered to a temporary file as they download, so that the player can
//   seek in them (streamed WebM cannot seek otherwise);
// - in a build that trusts one extra certificate authority for its requests (the local demo
//   service's), the player's HTTPS fetches trust it too, next to the system's authorities.
//   Certificate checks stay on.
class MediaFacility {
public:
    MediaFacility() = delete;

    // Selects the GStreamer backend for the players made later; loads nothing.
    static void selectBackend();
    // Loads GStreamer and installs the hook above; the first player calls it.
    static void ready();
};
