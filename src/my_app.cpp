#include "my_app.h"

#include "core/helper/update_checker.h"

#include <QDebug>
#include <QPointer>
#include <stdexcept>

MyApp::MyApp(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Orvane"));
    initializeApp();
}

MyApp::~MyApp() = default;

QCoro::Task<> MyApp::initializeApp() {
    QPointer<MyApp> self(this);
    co_await fetchPlayStoreVersion();
    if (self) {
        self->update();
    }
}

QCoro::Task<> MyApp::fetchPlayStoreVersion() {
    UpdateChecker checker;
    co_await checker.removeSavedSettings();
    co_await checker.ready();
    const std::optional<QString> store = checker.storeVersion();
    const auto info = checker.versionInfo();
    const QString installed = info ? info->installedVersion : QStringLiteral("null");
    qInfo().noquote() << installed + QLatin1Char(' ') + store.value_or(QStringLiteral("null"));
    if (info && store) {
        // Nothing acts on the result: the program has no update prompt.
        try {
            (void)isVersionHigher(*store, info->installedVersion);
        } catch (const std::invalid_argument&) {
        }
    }
}

bool MyApp::isVersionHigher(const QString& storeVersion, const QString& installedVersion) {
    const auto parse = [](const QString& version) {
        QList<qlonglong> parts;
        for (const QString& part : version.split(QLatin1Char('.'))) {
            bool ok = false;
            const qlonglong number = part.toLongLong(&ok);
            if (!ok) {
                throw std::invalid_argument("not a version number: " + version.toStdString());
            }
            parts << number;
        }
        return parts;
    };
    const QList<qlonglong> store = parse(storeVersion);
    const QList<qlonglong> installed = parse(installedVersion);
    for (qsizetype i = 0; i < store.size(); ++i) {
        const qlonglong mine = i < installed.size() ? installed[i] : 0;
        if (mine < store[i]) {
            return true;
        }
        if (mine > store[i]) {
            return false;
        }
    }
    return false;
}
