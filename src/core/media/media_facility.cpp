// GLib's `signals` clashes with Qt's macro: GStreamer and GIO come first.
#include <gio/gio.h>
#include <gst/gst.h>

#include "core/media/media_facility.h"

#include "build_config.h"
#include "core/helper/log_categories.h"

#include <malloc.h>

#include <QDebug>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// Read by the hook on GStreamer's threads; set once before any player exists.
GTlsDatabase* s_database = nullptr;
bool hasProperty(gpointer object, const char* name) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) != nullptr;
}

// The HTTP source takes `http_proxy` as it is, for every address, and ignores `https_proxy`,
// `no_proxy` and the desktop's settings. Without that, it asks GLib's proxy resolver (libproxy or
// the desktop's settings, through glib-networking), which honours all of them, as Qt does for the
// API.
void useSystemProxy(GObject* source) {
    g_object_set(source, "proxy", "", nullptr);
}

// The lesson stream's own server on this machine: never through a proxy, whatever the environment
// or the desktop says (a proxy cannot reach this machine's loopback, and `http_proxy` without a
// `no_proxy` naming 127.0.0.1 would send it there).
void goDirect(GObject* source) {
    g_object_set(source, "proxy", "direct://", nullptr);
}

// What the player holds ahead of its position when it reads Orvane's lesson stream.
constexpr quint64 kLoopbackRingBytes = quint64(4) * 1024 * 1024;

// Whether `source` reads an address on this machine's loopback (the lesson stream's server).
bool isLoopback(GObject* source) {
    if (source == nullptr || !hasProperty(source, "location")) {
        return false;
    }
    gchar* location = nullptr;
    g_object_get(source, "location", &location, nullptr);
    const bool loopback = location != nullptr && g_str_has_prefix(location, "http://127.0.0.1:");
    g_free(location);
    return loopback;
}

// Runs whenever a URI decoder has made the source element for an address.
gboolean onSourceSetup(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2) {
        return TRUE;
    }
    auto* decoder = static_cast<GObject*>(g_value_get_object(&values[0]));
    auto* source = static_cast<GObject*>(g_value_get_object(&values[1]));
    const bool loopback = isLoopback(source);
    if (decoder != nullptr && loopback && hasProperty(decoder, "ring-buffer-max-size")) {
        // Orvane's own lesson stream: its cache on disk is the read-ahead. Download buffering
        // would pull the whole lesson through it at once, paused or not; a small ring still lets
        // every container seek (pull mode) and keeps the player's own buffer bounded.
        g_object_set(decoder, "ring-buffer-max-size", guint64(kLoopbackRingBytes), nullptr);
    } else if (decoder != nullptr && hasProperty(decoder, "download")) {
        g_object_set(decoder, "download", TRUE, nullptr);
    }
    if (source != nullptr && s_database != nullptr && hasProperty(source, "tls-database")) {
        g_object_set(source, "tls-database", s_database, nullptr);
    }
    if (source != nullptr && hasProperty(source, "proxy")) {
        if (loopback) {
            goDirect(source);
        } else {
            useSystemProxy(source);
        }
    }
    return TRUE;  // stay installed
}

void trustExtraAuthority() {
    const QString extraCa = QString::fromUtf8(BuildConfig::kExtraCaResource);
    if (extraCa.isEmpty()) {
        return;
    }
    QFile extra(extraCa);
    if (!extra.open(QIODevice::ReadOnly)) {
        qCWarning(lcVideo) << "The extra certificate authority is missing from the build";
        return;
    }
    QList<QSslCertificate> anchors = QSslConfiguration::systemCaCertificates();
    anchors += QSslCertificate::fromData(extra.readAll());

    // GLib reads the file again for each new connection: it stays until the program ends.
    static QTemporaryFile bundle;
    if (!bundle.open()) {
        qCWarning(lcVideo) << "Cannot write the media player's certificate list";
        return;
    }
    for (const QSslCertificate& anchor : anchors) {
        bundle.write(anchor.toPem());
    }
    bundle.flush();
    GError* error = nullptr;
    s_database = g_tls_file_database_new(QFile::encodeName(bundle.fileName()).constData(), &error);
    if (s_database == nullptr) {
        qCWarning(lcVideo) << "The media player keeps the system's certificate store:"
                           << (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
    }
}

// The toolkit's media backend watches every kind of device that GStreamer can list, which
// loads the camera, capture-card and Vulkan plugins (and through Vulkan the GPU drivers and a
// compiler, 40 MB that stay mapped for the rest of the run). A lesson player only needs the
// sound outputs.
void leaveOutDeviceProvidersOtherThanSound() {
    GstRegistry* registry = gst_registry_get();
    GList* providers = gst_registry_get_feature_list(registry, GST_TYPE_DEVICE_PROVIDER_FACTORY);
    for (GList* item = providers; item != nullptr; item = item->next) {
        auto* factory = GST_DEVICE_PROVIDER_FACTORY(item->data);
        const gchar* classes =
            gst_device_provider_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
        if (classes == nullptr || g_strstr_len(classes, -1, "Audio") == nullptr) {
            gst_registry_remove_feature(registry, GST_PLUGIN_FEATURE(factory));
        }
    }
    gst_plugin_feature_list_free(providers);
}

}  // namespace

void MediaFacility::selectBackend() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    }
}

void MediaFacility::ready() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    selectBackend();
    trustExtraAuthority();

    // Each GStreamer thread would otherwise get an allocator arena of its own, and every lesson
    // leaves its arenas a little more fragmented: the memory kept after leaving a lesson grew
    // by about 5 MB a lesson. Two arenas keep it flat, at no measurable cost in playback.
    mallopt(M_ARENA_MAX, 2);
    gst_init(nullptr, nullptr);
    // The download buffer is a temporary file in the user's cache folder, which a new account
    // may not have yet: without it no network video would play.
    const gchar* cache = g_get_user_cache_dir();
    if (g_mkdir_with_parents(cache, 0700) != 0) {
        qCWarning(lcVideo) << "Cannot make the cache folder" << cache << "that videos buffer into";
    }
    leaveOutDeviceProvidersOtherThanSound();
    GstElementFactory* factory = gst_element_factory_find("uridecodebin");
    if (factory == nullptr) {
        qCWarning(lcVideo) << "GStreamer has no uridecodebin: network videos will not play";
        return;
    }
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    gst_object_unref(factory);
    if (loaded == nullptr) {
        return;
    }
    const GType decoderType = gst_element_factory_get_element_type(loaded);
    // Signals exist once the class has been made; it is kept for the program's life.
    g_type_class_ref(decoderType);
    const guint signal = g_signal_lookup("source-setup", decoderType);
    if (signal != 0) {
        g_signal_add_emission_hook(signal, 0, onSourceSetup, nullptr, nullptr);
    }
    gst_object_unref(loaded);
}
