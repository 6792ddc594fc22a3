/*
 * Holds the lesson ids whose progress report could not reach the service, as a "reports" array in
 * a JSON file in the signed-in student's folder, and sends them again. keep() adds an id, and
 * sendWaiting() sends the waiting ids in order. A single static listener made by start() begins a
 * pass when a connection appears or when the service answers a request. The static s_sending flag
 * lets only one pass run at a time, and a pass asked for meanwhile waits for it.
 */
#include "features/home/data/repo/progress_outbox.h"

#include "core/helper/connectivity_monitor.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/network/local/cache/private_file.h"
#include "core/network/local/cache/user_data_folder.h"
#include "core/network/remote/apis/service_contact.h"
#include "features/home/data/repo/home_repo.h"
#include "features/repositories.h"

#include <qcoro/qcorotimer.h>
#include <QFile>
#include <QRegularExpression>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>

namespace {

const QString kFileName = QStringLiteral("/waiting-progress.json");

}  // namespace

ProgressOutbox::ProgressOutbox() : m_monitor(ConnectivityMonitor::create()) {
    connect(m_monitor.get(), &ConnectivityMonitor::connectivityChanged, this,
            &ProgressOutbox::connectivityChanged);
    // Queued: a pass started from inside the HTTP client's answer would send before that answer
    // has reached its own caller.
    connect(&ServiceContact::instance(), &ServiceContact::answered, this, &ProgressOutbox::sendSoon,
            Qt::QueuedConnection);
}

ProgressOutbox::~ProgressOutbox() = default;

// Only the first call makes the listener; later calls leave it as it is.
void ProgressOutbox::start() {
    if (!s_listener) {
        s_listener.reset(new ProgressOutbox());
    }
}

void ProgressOutbox::connectivityChanged(const ConnectionKinds& kinds) {
    // A change that leaves no connection at all starts nothing.
    if (primaryConnectionKind(kinds) != ConnectionKind::None) {
        sendSoon();
    }
}

void ProgressOutbox::sendSoon() {
    // Nothing is started while a pass runs or while nothing waits. The task's result is not
    // awaited, so the caller goes on at once.
    if (s_sending || waiting().isEmpty()) {
        return;
    }
    (void)sendSoonTask();
}

QCoro::Task<> ProgressOutbox::sendSoonTask() {
    (void)co_await sendWaiting();
}

QString ProgressOutbox::filePath() {
    const QString folder = UserDataFolder::current();
    // Empty when nobody is signed in, which callers take as nothing to keep or send; kFileName
    // starts with the separator.
    return folder.isEmpty() ? QString() : folder + kFileName;
}

bool ProgressOutbox::isLessonId(const QString& text) {
    // The identifier goes into a request path: only a decimal number may.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,20}(\\.[0-9]{1,20})?$"));
    // Examples: "1234" and "12.5" match, while "", "-3", "1e5" and "12/34" do not.
    return decimal.match(text).hasMatch();
}

QStringList ProgressOutbox::read(const QString& path) {
    QFile file(path);
    // A missing file means nothing waits and raises no warning. Only a file that opens but is not
    // in the expected form is logged.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    boost::system::error_code error;
    const boost::json::value root =
        boost::json::parse(boost::json::string_view(bytes.constData(), bytes.size()), error);
    const auto* object = error ? nullptr : root.if_object();
    const auto* reports = object != nullptr ? object->if_contains("reports") : nullptr;
    if (reports == nullptr || !reports->is_array()) {
        qCWarning(lcNetwork) << "The waiting progress reports could not be read; they are dropped";
        return {};
    }
    QStringList lessonIds;
    for (const auto& report : reports->get_array()) {
        const auto* entry = report.if_object();
        const auto* lesson = entry != nullptr ? entry->if_contains("lesson_id") : nullptr;
        if (lesson == nullptr || !lesson->is_string()) {
            continue;
        }
        const auto& text = lesson->get_string();
        const QString lessonId =
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        // Ids that are not decimal numbers are dropped, and so are repeats, so each id appears
        // once, in file order.
        if (isLessonId(lessonId) && !lessonIds.contains(lessonId)) {
            lessonIds << lessonId;
        }
    }
    return lessonIds;
}

bool ProgressOutbox::write(const QString& path, const QStringList& lessonIds) {
    if (lessonIds.isEmpty()) {
        // When the last report is sent the file is removed, and the result is true when no file is
        // left.
        return !QFile::exists(path) || QFile::remove(path);
    }
    boost::json::array reports;
    for (const QString& lessonId : lessonIds) {
        boost::json::object report;
        report["lesson_id"] = lessonId.toStdString();
        reports.push_back(std::move(report));
    }
    boost::json::object root;
    root["reports"] = std::move(reports);
    const std::string text = boost::json::serialize(root);
    return PrivateFile::write(path, QByteArray::fromStdString(text));
}

bool ProgressOutbox::keep(const QString& lessonId) {
    const QString path = filePath();
    if (path.isEmpty() || !isLessonId(lessonId)) {
        return false;
    }
    QStringList lessonIds = read(path);
    // A lesson already waiting is not added twice and counts as kept.
    if (lessonIds.contains(lessonId)) {
        return true;
    }
    lessonIds << lessonId;
    if (!write(path, lessonIds)) {
        qCWarning(lcNetwork) << "A progress report could not be kept for later";
        return false;
    }
    qCInfo(lcNetwork) << "A progress report waits to be sent again:" << lessonIds.size()
                      << "waiting";
    return true;
}

QStringList ProgressOutbox::waiting() {
    return read(filePath());
}

bool ProgressOutbox::forget() {
    const QString path = filePath();
    // With nobody signed in there is nothing to forget, so the result is success.
    return path.isEmpty() || write(path, {});
}

QCoro::Task<int> ProgressOutbox::sendWaiting() {
    using namespace std::chrono_literals;
    // Polls every 20 ms until a running pass ends, rather than starting a second pass that would
    // send the same reports.
    while (s_sending) {
        co_await QCoro::sleepFor(20ms);
    }
    // The student whose reports these are, fixed for the pass: a sign-out meanwhile must not
    // send one student's reports or rewrite their file under another's name.
    const QString path = filePath();
    const QStringList pending = read(path);
    if (pending.isEmpty()) {
        co_return 0;
    }
    s_sending = true;
    const std::shared_ptr<HomeRepo> repo = Repositories::home();
    for (const QString& lessonId : pending) {
        // Each report is awaited before the next one starts, so reports reach the service in the
        // order they were kept.
        const Outcome<QString> outcome = co_await repo->setLessonProgress(lessonId);
        const bool unreachable =
            outcome.fold([](const Failure& failure) { return failure.isNetworkFailure(); },
                         [](const QString&) { return false; });
        if (unreachable) {
            // Later reports wait behind this one, so they keep their order.
            break;
        }
        // Any answer other than a network failure ends the report's wait, whether the service
        // refused it or not.
        if (outcome.isFailure()) {
            qCInfo(lcNetwork) << "The service refused a waiting progress report; it is dropped";
        }
        // The file is read again rather than taken from `pending`, so an id that keep() added
        // while the request was out is not lost when the file is rewritten.
        QStringList rest = read(path);
        rest.removeAll(lessonId);
        (void)write(path, rest);
    }
    s_sending = false;
    // Example: with A, B and C waiting and the service unreachable at B, A is removed and the
    // result is 2, plus any ids kept meanwhile.
    co_return static_cast<int>(read(path).size());
}

void ProgressOutbox::resetForTests() {
    // Clears the sending flag too, so a test that stopped mid-pass does not hold up the next one.
    s_listener.reset();
    s_sending = false;
}

[[maybe_unused]] const bool kProgressOutboxResetRegistered =
    StaticState::add("ProgressOutbox", &ProgressOutbox::resetForTests);
