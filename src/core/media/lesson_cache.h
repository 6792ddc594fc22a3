#pragma once

#include "core/media/lesson_cache_file.h"

#include <QString>
#include <memory>

// The lessons kept on disk for playing again: one LessonCacheFile per lesson address in a folder
// of the user's cache location, within a size limit. When the files hold more than the limit,
// the lessons used least recently go first; a lesson that is open is never removed.
class LessonCache {
public:
    LessonCache() = delete;

    // The settings key of the limit in bytes (an integer); kDefaultLimit when absent.
    static inline const QString kLimitKey = QStringLiteral("lesson_cache_bytes");
    static constexpr qint64 kDefaultLimit = qint64(2) * 1024 * 1024 * 1024;

    // <cache location>/lessons
    static QString defaultFolder();
    static qint64 limitBytes();
    // The file name stem of a lesson address. The address is not stored anywhere in the cache:
    // a signed address would carry a secret.
    static QString keyFor(const QString& source);
    // Opens the lesson's file in `folder` and marks it in use.
    static std::unique_ptr<LessonCacheFile> open(const QString& source, const QString& folder);
    // Removes lessons not in use, least recently used first, until what the folder holds fits
    // `limit`; gives what it holds afterwards.
    static qint64 evict(const QString& folder, qint64 limit);
};
