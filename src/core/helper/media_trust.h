#pragma once

// The media player fetches network addresses through GStreamer, whose TLS checks use GLib's
// certificate store, not Qt's. A build that trusts one extra certificate authority for its
// requests (the local demo service's) makes the player trust it too, next to the system's
// authorities; certificate checks stay on.
class MediaTrust {
public:
    MediaTrust() = delete;

    // Once, before the first player opens a network address. Does nothing in a build without an
    // extra authority.
    static void init();
};
