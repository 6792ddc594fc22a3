/*
 * Keeps, for each lesson id, the last position a student reached and the lesson's length. In
 * memory they are held oldest change first; on disk they form one JSON object under "lessons". The
 * constructor reads the file once. keep() and forget() change the list and arm a single-shot
 * timer. flush() writes the whole list and is run by that timer, by aboutToQuit and by the
 * destructor. A store made for the signed-in student stops writing once that student is no longer
 * the one signed in.
 */
#include "features/home/data/repo/lesson_positions.h"

#include "core/helper/log_categories.h"
#include "core/network/local/cache/private_file.h"
#include "core/network/local/cache/user_data_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <climits>

namespace {

// Accepts only a non-negative whole number that fits in qint64. A negative, fractional, text or
// missing value makes the caller skip the entry.
std::optional<qint64> keptMilliseconds(const boost::json::object& entry, const char* key) {
    const auto* value = entry.if_contains(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_int64() && value->get_int64() >= 0) {
        return value->get_int64();
    }
    if (value->is_uint64() && value->get_uint64() <= static_cast<quint64>(LLONG_MAX)) {
        return static_cast<qint64>(value->get_uint64());
    }
    return std::nullopt;
}

}  // namespace

LessonPositions::LessonPositions(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder) {
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kWriteEveryMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &LessonPositions::flush);
    // Without an application object there is no quit signal, and only the timer and the destructor
    // write.
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &LessonPositions::flush);
    }
    read();
}

std::unique_ptr<LessonPositions> LessonPositions::forSignedInStudent(QObject* parent) {
    const QString folder = UserDataFolder::current();
    if (folder.isEmpty()) {
        return nullptr;
    }
    auto store = std::make_unique<LessonPositions>(folder, parent);
    // This flag makes flush() compare the current student's folder with this one before each
    // write.
    store->m_boundToSignedIn = true;
    return store;
}

LessonPositions::~LessonPositions() {
    flush();
}

void LessonPositions::read() {
    QFile file(filePath());
    // A missing file is a first run, not an error: the store starts empty, with no warning.
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcVideo) << "The kept lesson positions could not be read";
        return;
    }
    const QByteArray bytes = file.readAll();
    boost::system::error_code error;
    const boost::json::value root =
        boost::json::parse(boost::json::string_view(bytes.constData(), bytes.size()), error);
    const auto* object = error ? nullptr : root.if_object();
    const auto* lessons = object != nullptr ? object->if_contains("lessons") : nullptr;
    if (lessons == nullptr || !lessons->is_object()) {
        // Rewritten whole at the next change.
        qCWarning(lcVideo) << "The kept lesson positions are not in the expected form; dropped";
        return;
    }
    for (const auto& [key, value] : lessons->get_object()) {
        const auto* entry = value.if_object();
        if (entry == nullptr) {
            continue;
        }
        const std::optional<qint64> position = keptMilliseconds(*entry, "position_ms");
        const std::optional<qint64> duration = keptMilliseconds(*entry, "duration_ms");
        const QString lessonId = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        // An entry is skipped when either number is missing, the length is 0 or the key is empty.
        // A position past the length is cut to it: 90000 of 60000 ms is kept as 60000.
        if (!position || !duration || *duration == 0 || lessonId.isEmpty()) {
            continue;
        }
        // boost::json::object keeps insertion order and flush() writes oldest first, so the order
        // read back is the order of change.
        m_entries.push_back({lessonId, {qMin(*position, *duration), *duration}});
    }
}

std::vector<LessonPositions::Entry>::iterator LessonPositions::find(const QString& lessonId) {
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&lessonId](const Entry& entry) { return entry.lessonId == lessonId; });
}

std::optional<LessonPositions::Kept> LessonPositions::kept(const QString& lessonId) const {
    for (const Entry& entry : m_entries) {
        if (entry.lessonId == lessonId) {
            return entry.kept;
        }
    }
    return std::nullopt;
}

void LessonPositions::keep(const QString& lessonId, qint64 positionMs, qint64 durationMs) {
    if (lessonId.isEmpty() || durationMs <= 0) {
        return;
    }
    // Example: keep("7", -500, 60000) keeps 0 of 60000, and keep("7", 70000, 60000) keeps 60000.
    const Kept kept{qBound<qint64>(0, positionMs, durationMs), durationMs};
    auto found = find(lessonId);
    if (found != m_entries.end()) {
        // The same values again mark nothing pending, so a paused player causes no writes.
        if (found->kept.positionMs == kept.positionMs &&
            found->kept.durationMs == kept.durationMs) {
            return;
        }
        // The lesson moves to the newest end: the oldest are the ones dropped.
        m_entries.erase(found);
    }
    m_entries.push_back({lessonId, kept});
    // Example: with 1000 entries kept, a new lesson makes 1001, and the single oldest entry is
    // erased.
    if (m_entries.size() > static_cast<size_t>(kMostLessons)) {
        m_entries.erase(
            m_entries.begin(),
            m_entries.begin() + static_cast<qsizetype>(m_entries.size() - kMostLessons));
    }
    changed();
}

void LessonPositions::forget(const QString& lessonId) {
    auto found = find(lessonId);
    if (found == m_entries.end()) {
        return;
    }
    m_entries.erase(found);
    changed();
}

void LessonPositions::changed() {
    m_pending = true;
    // At most one write in each interval, however often the position moves.
    if (!m_writeTimer.isActive()) {
        m_writeTimer.start();
    }
}

bool LessonPositions::flush() {
    m_writeTimer.stop();
    if (!m_pending) {
        return true;
    }
    // Cleared before the checks below, so a write refused after sign-out is not tried again unless
    // something changes.
    m_pending = false;
    if (m_boundToSignedIn && UserDataFolder::current() != m_folder) {
        qCInfo(lcVideo) << "The student signed out: the lesson positions are not written";
        return false;
    }
    // When nothing is kept there is no file, and the result is true when no file is left.
    if (m_entries.empty()) {
        return !QFile::exists(filePath()) || QFile::remove(filePath());
    }
    boost::json::object lessons;
    for (const Entry& entry : m_entries) {
        boost::json::object kept;
        kept["position_ms"] = entry.kept.positionMs;
        kept["duration_ms"] = entry.kept.durationMs;
        lessons[entry.lessonId.toStdString()] = std::move(kept);
    }
    boost::json::object root;
    root["lessons"] = std::move(lessons);
    if (!PrivateFile::write(filePath(), QByteArray::fromStdString(boost::json::serialize(root)))) {
        qCWarning(lcVideo) << "The lesson positions could not be written";
        return false;
    }
    return true;
}
