/*
 * Keeps the signed-in student's downloaded lessons, one LessonDownload per numbered folder, and
 * decides which of them fetch. The constructor loads each folder whose record can be read, oldest
 * request first. schedule() then starts Queued downloads in that order until maxActive of them
 * hold a stream or a cache copy. Each download's released signal runs schedule() again on a later
 * turn, so a freed place goes to the next in line. current() keeps one static store per student
 * folder and replaces it when the signed-in student changes.
 */
#include "features/home/data/repo/lesson_downloads.h"

#include "core/helper/json_fields.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/media/lesson_cache.h"
#include "core/network/local/cache/user_data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {

// Registered so that resetForTests can drop the static store between tests.
[[maybe_unused]] const bool kLessonDownloadsResetRegistered =
    StaticState::add("LessonDownloads", &LessonDownloads::resetForTests);

}  // namespace

// 1 << 50 bytes of read-ahead serves as no limit, so the stream reads on to the lesson's end. A
// year of asking again keeps a download waiting, rather than failed, while the service is away.
LessonStream::Timing LessonDownloads::downloadTiming() {
    LessonStream::Timing timing;
    timing.readAheadBytes = qint64(1) << 50;
    timing.giveUpAfter = std::chrono::hours(24 * 365);
    return timing;
}

LessonDownloads::LessonDownloads(const QString& folder, const QString& cacheFolder, Bounds bounds,
                                 QObject* parent)
    : QObject(parent), m_folder(folder), m_cacheFolder(cacheFolder), m_bounds(bounds) {
    // Folders whose name is not a plain number, or whose record cannot be read, are skipped and
    // left on disk.
    QList<QFileInfo> found = QDir(m_folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // In the order they were asked for: the record is written once, when the download is asked.
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return QFileInfo(QDir(a.filePath()).filePath(LessonDownload::kRecordName)).birthTime() <
               QFileInfo(QDir(b.filePath()).filePath(LessonDownload::kRecordName)).birthTime();
    });
    for (const QFileInfo& entry : found) {
        if (!isLessonId(entry.fileName())) {
            continue;
        }
        if (auto download = LessonDownload::load(entry.filePath())) {
            adopt(std::move(download));
        }
    }
    schedule();
}

LessonDownloads::~LessonDownloads() {
    // Disconnected first, so downloads torn down below send no changed or released signal into a
    // store that is being destroyed.
    for (const auto& download : m_downloads) {
        download->disconnect(this);
    }
    // Each stream writes its record as it goes.
    m_downloads.clear();
}

QString LessonDownloads::currentFolder() {
    const QString user = UserDataFolder::current();
    return user.isEmpty() ? QString() : QDir(user).filePath(QStringLiteral("downloads"));
}

// Example: with student A signed in this gives A's store. After B signs in the folder differs, so
// A's store and its streams are destroyed, and B's is made, which sends B's unfinished downloads
// on.
LessonDownloads* LessonDownloads::current() {
    const QString folder = currentFolder();
    if (folder.isEmpty()) {
        s_current.reset();
        return nullptr;
    }
    if (!s_current || s_current->folder() != folder) {
        s_current =
            std::make_unique<LessonDownloads>(folder, LessonCache::defaultFolder(), Bounds());
    }
    return s_current.get();
}

void LessonDownloads::closeCurrent() {
    s_current.reset();
}

void LessonDownloads::resetForTests() {
    s_current.reset();
}

// Example: "4051" passes, while "", "12a" and a 19-digit string fail; an accepted name can never
// hold a separator or a dot.
bool LessonDownloads::isLessonId(const QString& text) {
    return !text.isEmpty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QList<LessonDownload*> LessonDownloads::downloads() const {
    QList<LessonDownload*> list;
    for (const auto& download : m_downloads) {
        list.append(download.get());
    }
    return list;
}

LessonDownload* LessonDownloads::find(const QString& lessonId) const {
    for (const auto& download : m_downloads) {
        if (download->lessonId() == lessonId) {
            return download.get();
        }
    }
    return nullptr;
}

LessonDownload* LessonDownloads::download(const LessonModel& lesson, const VideoModel& video,
                                          const LessonDownload::Place& place) {
    const QString id = JsonFields::decimalText(lesson.id);
    // The identifier names a folder: only a plain number may.
    if (!isLessonId(id)) {
        qCInfo(lcVideo) << "A lesson without a plain number for its identifier is not downloaded";
        return nullptr;
    }
    // An unfinished download that holds no stream or copy is sent on again; the same download is
    // returned either way.
    if (LessonDownload* existing = find(id)) {
        if (existing->state() != LessonDownload::State::Complete && !existing->isActive()) {
            resume(id);
        }
        return existing;
    }
    auto created = LessonDownload::create(QDir(m_folder).filePath(id), lesson, video, place);
    if (!created) {
        return nullptr;
    }
    LessonDownload* made = created.get();
    adopt(std::move(created));
    Q_EMIT listChanged();
    schedule();
    return made;
}

void LessonDownloads::adopt(std::unique_ptr<LessonDownload> download) {
    LessonDownload* raw = download.get();
    connect(raw, &LessonDownload::changed, this,
            [this, id = raw->lessonId()] { Q_EMIT downloadChanged(id); });
    // Queued: a download lets go of its place from inside its stream's signal.
    connect(raw, &LessonDownload::released, this, &LessonDownloads::schedule, Qt::QueuedConnection);
    // Set to Queued before it joins the list, so the schedule() that follows can pick it up.
    raw->queue();
    m_downloads.push_back(std::move(download));
}

void LessonDownloads::schedule() {
    int active = 0;
    for (const auto& download : m_downloads) {
        if (download->isActive()) {
            ++active;
        }
    }
    // start() may leave a download inactive, for example when what is missing does not fit, so
    // only downloads that become active take a place. Example: with maxActive 2 and one active, a
    // first queued one ending in NoRoom lets the next queued one start.
    for (const auto& download : m_downloads) {
        if (active >= m_bounds.maxActive) {
            break;
        }
        if (download->state() == LessonDownload::State::Queued && !download->isActive()) {
            download->start(m_cacheFolder, m_bounds.timing, m_bounds.spareBytes);
            if (download->isActive()) {
                ++active;
            }
        }
    }
}

bool LessonDownloads::remove(const QString& lessonId) {
    const auto at = std::find_if(m_downloads.begin(), m_downloads.end(), [&](const auto& download) {
        return download->lessonId() == lessonId;
    });
    if (at == m_downloads.end()) {
        return false;
    }
    // Taken out of the list and disconnected before stopping, so nothing it sends while stopping
    // reaches this store.
    std::unique_ptr<LessonDownload> download = std::move(*at);
    m_downloads.erase(at);
    download->disconnect(this);
    // Its stream lets go of the files first.
    download->stop(LessonDownload::State::Queued);
    const QString folder = download->folder();
    // A screen may be drawing it in this very turn.
    download.release()->deleteLater();
    // The download is gone from the list even when its folder could not be removed whole; the
    // result only tells whether the folder went.
    const bool removed = QDir(folder).removeRecursively();
    if (!removed) {
        qCWarning(lcVideo) << "A downloaded lesson could not be removed whole";
    }
    Q_EMIT listChanged();
    schedule();
    return removed;
}

void LessonDownloads::resume(const QString& lessonId) {
    LessonDownload* download = find(lessonId);
    if (download == nullptr || download->state() == LessonDownload::State::Complete) {
        return;
    }
    // A download still holding a stream is let go and queued, so schedule() starts it afresh at
    // once. One that holds nothing is queued to go on from the bytes it has.
    if (download->isActive()) {
        // Waiting: asked again now rather than after the stream's pause.
        download->stop(LessonDownload::State::Queued);
    } else {
        download->queue();
    }
    schedule();
}

qint64 LessonDownloads::usedBytes() const {
    qint64 used = 0;
    for (const auto& download : m_downloads) {
        used += download->bytes();
    }
    return used;
}

qint64 LessonDownloads::freeBytes() const {
    // The folder may not exist yet: the nearest one that does tells the disk.
    QDir dir(m_folder);
    // Example: when `<user>/downloads` has not been made yet, cdUp stops at `<user>`. The result
    // is -1 when no valid volume is found.
    while (!dir.exists() && dir.cdUp()) {
    }
    const QStorageInfo storage(dir.path());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}
