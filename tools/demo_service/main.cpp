// The local demo service: the learning service with its sample data on https://localhost:8443.
//
//   orvane-demo-service [--port N] [--data FILE] [--cert FILE] [--key FILE]
//
// Faults are given on standard input, one command a line (see ServiceControl), e.g.
//   mkfifo ctl; orvane-demo-service --port 8443 < ctl &
//   exec 3>ctl; echo "stall subjects/user" >&3; echo "normal" >&3
//
// The demo account's password comes from the environment variable ORVANE_DEMO_PASSWORD (scripts/run
// makes one and prints it); there is no built-in password.
#include "learning_service.h"
#include "service_control.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <cstdio>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvane's local demo learning service"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on."),
                      QStringLiteral("port"), QStringLiteral("8443")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Demo data file."),
                      QStringLiteral("file"), QStringLiteral(ORVANE_DEMO_DATA_FILE)});
    parser.addOption({QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."),
                      QStringLiteral("file"), QStringLiteral(ORVANE_CERT_DIR "/localhost.pem")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Server private key (PEM)."),
                      QStringLiteral("file"), QStringLiteral(ORVANE_CERT_DIR "/localhost.key")});
    parser.process(app);

    const QString password = qEnvironmentVariable("ORVANE_DEMO_PASSWORD");
    if (password.isEmpty()) {
        std::fprintf(stderr,
                     "orvane-demo-service: set ORVANE_DEMO_PASSWORD to the demo account's "
                     "password (scripts/run does this).\n");
        return 2;
    }
    const QSslCertificate certificate(readAll(parser.value(QStringLiteral("cert"))), QSsl::Pem);
    const QSslKey key(readAll(parser.value(QStringLiteral("key"))), QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        std::fprintf(stderr, "orvane-demo-service: cannot read the certificate or its key.\n");
        return 2;
    }

    try {
        LearningService service(ServiceCatalogue::load(parser.value(QStringLiteral("data"))));
        const QString username = qEnvironmentVariable("ORVANE_DEMO_USERNAME", "student");
        service.setPassword(username, password);
        const quint16 port = service.start(certificate, key, QHostAddress::LocalHost,
                                           parser.value(QStringLiteral("port")).toUShort());
        if (port == 0) {
            std::fprintf(stderr, "orvane-demo-service: cannot listen on port %s.\n",
                         qPrintable(parser.value(QStringLiteral("port"))));
            return 1;
        }
        ServiceControl control(service, STDIN_FILENO);
        std::printf("Orvane demo service on https://localhost:%u/api/v1/\n", port);
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvane-demo-service: %s\n", error.what());
        return 1;
    }
}
