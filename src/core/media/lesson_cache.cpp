/*
 * Static helpers for the lesson folder: its location, the size limit from the settings, the hashed
 * file stem of an address, and eviction. evict() sizes each lesson by the disk blocks its data
 * file takes and orders lessons by the last_used time in their records. It then removes the oldest
 * first while the total exceeds the limit, skipping any lesson whose lock it cannot take.
 */
#include "core/media/lesson_cache.h"

#include "core/helper/json_text.h"
#include "core/helper/log_categories.h"
#include "core/network/local/cache/cache_helper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

struct KeptLesson {
    QString key;
    qint64 bytes = 0;
    qint64 lastUsed = 0;
};

// What a lesson's record says: the bytes it holds and when it was last used. A lesson without a
// readable record holds nothing worth keeping.
KeptLesson readKeptLesson(const QString& folder, const QString& key) {
    // A missing or unreadable record leaves lastUsed at 0, so that lesson sorts first and is
    // evicted first.
    KeptLesson kept{key, 0, 0};
    QFile record(LessonCacheFile::sidecarPath(folder, key));
    if (record.open(QIODevice::ReadOnly)) {
        const QByteArray text = record.readAll();
        boost::system::error_code error;
        const boost::json::value value = JsonText::parse(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())), error);
        if (const boost::json::object* object = error ? nullptr : value.if_object()) {
            if (const auto* used = object->if_contains("last_used"); used && used->is_int64()) {
                kept.lastUsed = used->get_int64();
            }
        }
    }
    // What the sparse file really takes on disk.
    struct stat status {};
    if (::stat(QFile::encodeName(LessonCacheFile::dataPath(folder, key)).constData(), &status) ==
        0) {
        // st_blocks counts 512-byte units, so a sparse file counts only what it really occupies,
        // not its length.
        kept.bytes = qint64(status.st_blocks) * 512;
    }
    return kept;
}

}  // namespace

QString LessonCache::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("lessons"));
}

// Falls back to kDefaultLimit when there are no shared preferences, the key is absent, or the
// value is not a non-negative integer. A limit of 0 is accepted.
qint64 LessonCache::limitBytes() {
    if (CacheHelper::sharedPreferences() != nullptr) {
        if (const auto value = CacheHelper::get(kLimitKey)) {
            if (const auto* bytes = std::get_if<qint64>(&*value); bytes && *bytes >= 0) {
                return *bytes;
            }
        }
    }
    return kDefaultLimit;
}

// SHA-256 as lower-case hex: always 64 characters, and always the same for the same address.
QString LessonCache::keyFor(const QString& source) {
    return QString::fromLatin1(
        QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::unique_ptr<LessonCacheFile> LessonCache::open(const QString& source, const QString& folder) {
    return std::make_unique<LessonCacheFile>(folder, keyFor(source));
}

qint64 LessonCache::evict(const QString& folder, qint64 limit) {
    QDir dir(folder);
    std::vector<KeptLesson> lessons;
    qint64 total = 0;
    const QStringList names = dir.entryList({QStringLiteral("*.media")}, QDir::Files);
    for (const QString& name : names) {
        // chopped(6) strips the ".media" suffix, leaving the key.
        lessons.push_back(readKeptLesson(folder, name.chopped(6)));
        total += lessons.back().bytes;
    }
    std::sort(lessons.begin(), lessons.end(),
              [](const KeptLesson& a, const KeptLesson& b) { return a.lastUsed < b.lastUsed; });
    for (const KeptLesson& lesson : lessons) {
        if (total <= limit) {
            break;
        }
        QLockFile inUse(LessonCacheFile::lockPath(folder, lesson.key));
        inUse.setStaleLockTime(0);
        // The lock is released when inUse goes out of scope at the end of each pass.
        if (!inUse.tryLock(0)) {
            continue;  // open now
        }
        QFile::remove(LessonCacheFile::sidecarPath(folder, lesson.key));
        QFile::remove(LessonCacheFile::dataPath(folder, lesson.key));
        total -= lesson.bytes;
        qCInfo(lcVideo) << "A lesson left the cache to keep it within" << limit << "bytes";
    }
    // The result still counts lessons skipped because they were open, so it can remain above
    // limit.
    return total;
}
