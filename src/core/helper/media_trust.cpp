// GLib's `signals` clashes with Qt's macro: GIO comes first.
#include <gio/gio.h>

#include "core/helper/media_trust.h"

#include "build_config.h"

#include <QDebug>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>

void MediaTrust::init() {
    // The flag is set before any work, so a failed attempt is not retried and every later call
    // returns at once.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const QString extraCa = QString::fromUtf8(BuildConfig::kExtraCaResource);
    // A build without an extra authority leaves GLib's default database untouched.
    if (extraCa.isEmpty()) {
        return;
    }
    QFile extra(extraCa);
    if (!extra.open(QIODevice::ReadOnly)) {
        qWarning() << "The extra certificate authority is missing from the build";
        return;
    }
    // The system authorities are copied in too, because the new database replaces GLib's default
    // one rather than adding to it.
    QList<QSslCertificate> anchors = QSslConfiguration::systemCaCertificates();
    anchors += QSslCertificate::fromData(extra.readAll());

    // GLib reads the file again for each new connection: it stays until the program ends.
    static QTemporaryFile bundle;
    if (!bundle.open()) {
        qWarning() << "Cannot write the media player's certificate list";
        return;
    }
    for (const QSslCertificate& anchor : anchors) {
        // Each certificate is written as PEM, the format g_tls_file_database_new reads. flush()
        // gets the data onto disk before GLib opens the file by name.
        bundle.write(anchor.toPem());
    }
    bundle.flush();
    GError* error = nullptr;
    GTlsDatabase* database =
        g_tls_file_database_new(QFile::encodeName(bundle.fileName()).constData(), &error);
    if (database == nullptr) {
        qWarning() << "The media player keeps the system's certificate store:"
                   << (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return;
    }
    // The backend keeps its own reference to the database, so releasing this one leaves the
    // database in use.
    g_tls_backend_set_default_database(g_tls_backend_get_default(), database);
    g_object_unref(database);
}
