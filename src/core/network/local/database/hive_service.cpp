/*
 * Creates the box folder under Documents, then opens box files there and caches each open QFile by
 * lower-cased name until reset.
 */
#include "core/network/local/database/hive_service.h"

#include "core/helper/static_state.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

void HiveService::init() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = documents + QStringLiteral("/orvane");
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error(
            QStringLiteral("Cannot create the database folder %1").arg(folder).toStdString());
    }
    // The folder must be set before openBox, which builds the file path from it.
    s_folder = folder;
    openBox(kBoxName);
}

QFile& HiveService::openBox(const QString& name) {
    // Lower-casing makes "AppBoxDB" and "appboxdb" share one cache entry and one file.
    const QString key = name.toLower();
    auto it = s_boxes.find(key);
    if (it != s_boxes.end()) {
        return *it->second;
    }
    auto file =
        std::make_unique<QFile>(s_folder + QLatin1Char('/') + key + QStringLiteral(".hive"));
    // Opening in ReadWrite creates the file when it is missing.
    if (!file->open(QIODevice::ReadWrite)) {
        throw std::runtime_error(QStringLiteral("Cannot open the database box %1: %2")
                                     .arg(file->fileName(), file->errorString())
                                     .toStdString());
    }
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Each QFile sits behind a unique_ptr, so the returned reference stays valid as the map grows,
    // until resetForTests clears it.
    return *s_boxes.emplace(key, std::move(file)).first->second;
}

void HiveService::resetForTests() {
    s_boxes.clear();
    s_folder.clear();
}

[[maybe_unused]] const bool kHiveServiceResetRegistered =
    StaticState::add("HiveService", &HiveService::resetForTests);
