// The lesson video against the learning service, which answers from a child process of its own:
//   orvane-bench-video serve VIDEO
//       serves VIDEO at /storage/videos/lesson.mp4, a unit with one lesson and that lesson's
//       video record; prints "url <base url>" and "token <token>", then serves until its parent
//       ends
//   orvane-bench-video play URL TOKEN WIDTH HEIGHT SECONDS   (WIDTH 0: full screen)
//       the video screen on the navigator, playing; after a warm-up second: cpu_us,
//       frames_decoded (frames that reached the surface), frames_shown (pictures converted and
//       drawn) and media_ms over SECONDS, then pss_kib, private_kib, rss_kib
//   orvane-bench-video first-frame URL TOKEN ROUNDS
//       from the tap on the lesson's card to the first painted video frame (first_frame_us,
//       median over ROUNDS after a warm-up round; first_frame_min_us)
//   orvane-bench-video return URL TOKEN ROUNDS SECONDS
//       memory of the lessons screen before any lesson (before_*), then after each round of
//       tap -> play SECONDS -> back -> 5 s (round<N>_*): pss, private, rss and anonymous KiB
//   orvane-bench-video dropped-stream VIDEO ROUNDS
//       serves VIDEO itself (on a thread of its own); each round: tap -> first picture with an
//       empty cache and the file unpaced (open_us), back; then with the file sent at its own bit
//       rate (nothing buffered ahead): tap, play 3 s, the service cuts every connection and
//       refuses for 3 s, then answers again, unpaced -> the next new picture painted (resume_us,
//       from the moment the port accepts again; starved_rounds: rounds whose picture stood still
//       before that); medians after a warm-up round
//   orvane-bench-video read-ahead-drop VIDEO ROUNDS
//       serves VIDEO itself, unpaced; each round: tap, play 8 s (the read-ahead full), cut and
//       refuse for 3 s; the longest time the picture stood still beyond one frame interval from
//       the cut to 4 s after the service answers again (still_us), and over the 3 s before the
//       cut (calm_still_us); medians after a warm-up round
//   orvane-bench-video seek-back URL TOKEN ROUNDS PLAY_MS
//       each round: tap, play PLAY_MS, press Left on the video screen (back 5 s) -> the first new
//       picture painted from a watched moment (seek_us); medians after a warm-up round
//   orvane-bench-video bytes-per-byte VIDEO
//       serves VIDEO itself at twice its bit rate; the whole lesson watched with three drops of
//       3 s and two seeks back: the bytes the service sent for it (sent_bytes), the distinct bytes
//       among them, the file's length and the number of requests
//   orvane-bench-video downloaded-first-frame VIDEO ROUNDS
//       serves VIDEO itself, downloads the lesson, stops the service and says the machine is
//       offline; then from the tap on Play on the downloaded lessons screen to the first painted
//       video frame (first_frame_us, median over ROUNDS after a warm-up round; first_frame_min_us)
// The window is 1280 x 720 with the app's navigator, its screens and their transitions.

#include "core/helper/app_locales.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/connection_kind.h"
#include "core/helper/localization.h"
#include "core/media/byte_ranges.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_cache_file.h"
#include "core/media/lesson_playback.h"
#include "core/media/lesson_stream.h"
#include "core/media/player_backend.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_host.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/screens/downloads_screen.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/download_row.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_surface.h"
#include "process_probe.h"
#include "service_catalogue.h"
#include "signed_in_client.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::unique_ptr<ToastHost> g_host;
Navigator* g_navigator = nullptr;

void print(const QByteArray& key, qint64 value) {
    std::printf("%s %lld\n", key.constData(), static_cast<long long>(value));
    std::fflush(stdout);
}

void printMemory(const QByteArray& prefix) {
    const ProcessProbe::Memory memory = ProcessProbe::memory();
    print(prefix + "pss_kib", memory.pssKiB);
    print(prefix + "private_kib", memory.privateKiB);
    print(prefix + "rss_kib", memory.rssKiB);
    print(prefix + "anonymous_kib", memory.anonymousKiB);
}

// The service of the video figures over `folder`, serving `video` as the one lesson's file;
// null when it cannot. Sets `origin` and `token`.
std::unique_ptr<LearningService> makeVideoService(const QTemporaryDir& folder, const QString& video,
                                                  QString& origin, QString& token) {
    QDir(folder.path()).mkpath(QStringLiteral("storage/videos"));
    const QString served = folder.filePath(QStringLiteral("storage/videos/lesson.mp4"));
    // A hard link where it can (the service refuses links that lead out of its folder).
    if (::link(QFile::encodeName(video).constData(), QFile::encodeName(served).constData()) != 0 &&
        !QFile::copy(video, served)) {
        std::fprintf(stderr, "cannot serve %s\n", qPrintable(video));
        return nullptr;
    }
    QFile catalogue(folder.filePath(QStringLiteral("catalogue.json")));
    if (!catalogue.open(QIODevice::WriteOnly)) {
        return nullptr;
    }
    catalogue.write(R"({"accounts":[],"subjects":[]})");
    catalogue.close();
    auto service = std::make_unique<LearningService>(ServiceCatalogue::load(catalogue.fileName()));
    const FakeService::Credentials tls =
        FakeService::credentials(FakeService::Certificate::Trusted);
    const quint16 port = service->start(tls.certificate, tls.key, QHostAddress::LocalHost, 0);
    if (port == 0) {
        return nullptr;
    }
    origin = QStringLiteral("https://127.0.0.1:%1").arg(port);
    service->setOrigin(origin);
    service->script(QStringLiteral("lessons/unit"),
                    FakeService::answer(200, R"({"data":[{"id":1001,"name":"Lesson 1: equations",)"
                                             R"("formatted_period":"00:40","progress":true}]})"));
    service->script(
        QStringLiteral("materials/lesson/video"),
        FakeService::answer(
            200, QStringLiteral("{\"data\":{\"id\":1,\"path\":\"%1/storage/videos/lesson.mp4\"}}")
                     .arg(origin)
                     .toUtf8()));
    token = service->issueToken(FakeService::kUsername);
    return service;
}

int serve(const QString& video) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QTemporaryDir folder;
    QString origin;
    QString token;
    const std::unique_ptr<LearningService> service = makeVideoService(folder, video, origin, token);
    if (!service) {
        return 1;
    }
    std::printf("url %s/api/v1/\ntoken %s\n", qPrintable(origin), qPrintable(token));
    std::fflush(stdout);
    return QApplication::exec();
}

// The client's static services as start-up sets them, signed in, and the window with the
// navigator.
QCoro::Task<> startClient(QUrl baseUrl, QString token, bool fullScreen) {
    co_await SignedInClient::prepare(std::move(baseUrl), std::move(token));
    g_host = std::make_unique<ToastHost>();
    auto navigator = std::make_unique<Navigator>();
    g_navigator = navigator.get();
    g_host->setFrame(std::move(navigator));
    g_host->resize(kWidth, kHeight);
    if (fullScreen) {
        g_host->showFullScreen();
        // Without a window manager (Xvfb) nothing gives a full-screen window the screen's size.
        g_host->setGeometry(g_host->screen()->geometry());
    } else {
        g_host->show();
    }
    AppNavigator::attach(g_navigator);
    AppToast::attach(g_host.get());
}

VideoSurface* shownSurface() {
    return g_host == nullptr ? nullptr : g_host->findChild<VideoSurface*>();
}

const PlayerBackend* shownPlayer() {
    const MyScreen* panel = g_host == nullptr ? nullptr : g_host->findChild<MyScreen*>();
    return panel == nullptr ? nullptr : panel->playback()->backend();
}

// Waits until `ready` holds, checking every few milliseconds; false after `limitMs`.
QCoro::Task<bool> waitFor(std::function<bool()> ready, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > limitMs) {
            co_return false;
        }
        co_await QCoro::sleepFor(2ms);
    }
    co_return true;
}

QCoro::Task<> fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    QCoreApplication::exit(1);
    co_return;
}

QCoro::Task<> runPlay(QUrl baseUrl, QString token, int width, int height, int seconds) {
    co_await startClient(baseUrl, token, width == 0);
    if (width > 0) {
        g_host->resize(width, height);
    }
    LessonModel lesson;
    lesson.id = qint64(1001);
    lesson.name = QStringLiteral("Lesson 1: equations");
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    const bool playing = co_await waitFor(
        [] { return shownPlayer() != nullptr && shownPlayer()->position() >= 1000; }, 60000);
    if (!playing) {
        co_await fail("the video did not play");
        co_return;
    }
    const VideoSurface* surface = shownSurface();
    const qint64 cpu = ProcessProbe::cpuTimeNs();
    const int decoded = surface->framesReceived();
    const int shown = surface->picturesDrawn();
    const qint64 position = shownPlayer()->position();
    co_await QCoro::sleepFor(std::chrono::seconds(seconds));
    print("cpu_us", (ProcessProbe::cpuTimeNs() - cpu) / 1000);
    print("frames_decoded", surface->framesReceived() - decoded);
    print("frames_shown", surface->picturesDrawn() - shown);
    print("media_ms", shownPlayer()->position() - position);
    print("picture_width", surface->pictureRect().width());
    print("picture_height", surface->pictureRect().height());
    printMemory("");
    QCoreApplication::exit(0);
}

// Notes when the video surface paints its first picture.
class FirstPictureWatch : public QObject {
public:
    qint64 paintedNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (paintedNs == 0 && event->type() == QEvent::Paint) {
            const auto* surface = qobject_cast<VideoSurface*>(watched);
            if (surface != nullptr && surface->picturesDrawn() == 0 &&
                !surface->pictureRect().isEmpty()) {
                // The paint about to run draws the first picture.
                paintedNs = ProcessProbe::monotonicNs();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QCoro::Task<bool> showLessons() {
    UnitModel unit;
    unit.id = JsonNumber(qint64(101));
    unit.name = QStringLiteral("Equations");
    g_navigator->push(std::make_unique<LessonsScreen>(unit));
    const bool listed = co_await waitFor(
        [] {
            const auto* list = g_host->findChild<CatalogueList*>();
            return list != nullptr && list->panel() == CatalogueList::Panel::List;
        },
        30000);
    co_await QCoro::sleepFor(1500ms);
    co_return listed;
}

// Taps the lesson's card and waits for the first picture; the time in nanoseconds, or -1.
QCoro::Task<qint64> tapToFirstPicture(FirstPictureWatch& watch) {
    watch.paintedNs = 0;
    CatalogueGrid* grid = g_host->findChild<CatalogueList*>()->grid();
    const QPoint card = grid->visualRect(grid->model()->index(0, 0)).center();
    const qint64 start = ProcessProbe::monotonicNs();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, card);
    const bool painted = co_await waitFor([&watch] { return watch.paintedNs != 0; }, 60000);
    co_return painted ? watch.paintedNs - start : -1;
}

QCoro::Task<> back() {
    g_navigator->pop();
    co_await waitFor([] { return shownSurface() == nullptr; }, 10000);
}

QCoro::Task<> runFirstFrame(QUrl baseUrl, QString token, int rounds) {
    co_await startClient(baseUrl, token, false);
    if (!co_await showLessons()) {
        co_await fail("the lessons did not load");
        co_return;
    }
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    QList<qint64> times;
    for (int round = 0; round <= rounds; ++round) {
        const qint64 ns = co_await tapToFirstPicture(watch);
        if (ns < 0) {
            co_await fail("no picture");
            co_return;
        }
        if (round > 0) {  // round 0 is the warm-up
            times << ns;
        }
        co_await QCoro::sleepFor(500ms);
        co_await back();
        co_await QCoro::sleepFor(1000ms);
    }
    qApp->removeEventFilter(&watch);
    std::sort(times.begin(), times.end());
    print("first_frame_us", times[times.size() / 2] / 1000);
    print("first_frame_min_us", times.first() / 1000);
    QCoreApplication::exit(0);
}

QCoro::Task<> runReturn(QUrl baseUrl, QString token, int rounds, int seconds) {
    co_await startClient(baseUrl, token, false);
    if (!co_await showLessons()) {
        co_await fail("the lessons did not load");
        co_return;
    }
    printMemory("before_");
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    for (int round = 1; round <= rounds; ++round) {
        if (co_await tapToFirstPicture(watch) < 0) {
            co_await fail("no picture");
            co_return;
        }
        co_await QCoro::sleepFor(std::chrono::seconds(seconds));
        co_await back();
        co_await QCoro::sleepFor(5000ms);
        printMemory(QByteArray("round") + QByteArray::number(round) + '_');
    }
    qApp->removeEventFilter(&watch);
    QCoreApplication::exit(0);
}

// The service of the stream figures, on a thread of its own so that it keeps answering whatever
// the app's thread does. Its files start unpaced; setPace() changes that between requests.
class ServiceThread : public QThread {
public:
    explicit ServiceThread(QString video) : m_video(std::move(video)) {}

    QString origin;
    QString token;
    LearningService* service = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};

    // Runs `work` on the service's thread and waits for it.
    void onService(const std::function<void(LearningService&)>& work) {
        QMetaObject::invokeMethod(
            service, [this, &work] { work(*service); }, Qt::BlockingQueuedConnection);
    }
    // The files under /storage/ sent at about `bytesPerSecond` (0: as fast as the wire goes).
    void setPace(qint64 bytesPerSecond) {
        onService([bytesPerSecond](LearningService& learning) {
            if (bytesPerSecond <= 0) {
                learning.unscript(QStringLiteral("storage"));
                return;
            }
            ScriptedReply paced;
            paced.bytesPerSecond = bytesPerSecond;
            learning.script(QStringLiteral("storage"), paced);
        });
    }
    // Cuts every connection and refuses new ones for `duration`, then sends at `paceAfter`.
    void drop(std::chrono::milliseconds duration, qint64 paceAfter) {
        setPace(paceAfter);
        onService([duration](LearningService& learning) { learning.refuseConnections(duration); });
    }

protected:
    void run() override {
        QTemporaryDir folder;
        std::unique_ptr<LearningService> own = makeVideoService(folder, m_video, origin, token);
        if (!own) {
            failed = true;
            return;
        }
        service = own.get();
        ready = true;
        exec();
        service = nullptr;
    }

private:
    QString m_video;
};

// The moment `port` on this machine accepts a connection again, polled every millisecond; 0 when
// it does not within `limitMs`.
qint64 acceptsAgainNs(quint16 port, int limitMs) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const qint64 end = ProcessProbe::monotonicNs() + qint64(limitMs) * 1000000;
    while (ProcessProbe::monotonicNs() < end) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool accepted =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const qint64 now = ProcessProbe::monotonicNs();
        ::close(probe);
        if (accepted) {
            return now;
        }
        std::this_thread::sleep_for(1ms);
    }
    return 0;
}

// Every paint of the video surface: when, the moment of the media its sink held, and how many
// pictures it had drawn before; a paint drew a new picture when the count moved after it.
class PaintLog : public QObject {
public:
    struct Picture {
        qint64 ns = 0;
        qint64 frameMs = 0;
    };

    void clear() { m_paints.clear(); }

    // The paints that drew a new picture, oldest first.
    QList<Picture> pictures() const {
        QList<Picture> drawn;
        const VideoSurface* surface = shownSurface();
        for (qsizetype i = 0; i < m_paints.size(); ++i) {
            const int after = i + 1 < m_paints.size() ? m_paints[i + 1].drawnBefore
                              : surface != nullptr    ? surface->picturesDrawn()
                                                      : m_paints[i].drawnBefore;
            if (after > m_paints[i].drawnBefore) {
                drawn << Picture{m_paints[i].ns, m_paints[i].frameMs};
            }
        }
        return drawn;
    }

    // The first new picture painted after `ns` that shows a moment accepted by `wanted`.
    std::optional<Picture> firstAfter(qint64 ns,
                                      const std::function<bool(qint64)>& wanted = {}) const {
        for (const Picture& picture : pictures()) {
            if (picture.ns > ns && (!wanted || wanted(picture.frameMs))) {
                return picture;
            }
        }
        return std::nullopt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (const auto* surface = qobject_cast<VideoSurface*>(watched)) {
                m_paints.append({ProcessProbe::monotonicNs(),
                                 surface->videoSink()->videoFrame().startTime() / 1000,
                                 surface->picturesDrawn()});
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Paint {
        qint64 ns;
        qint64 frameMs;
        int drawnBefore;
    };
    QList<Paint> m_paints;
};

qint64 medianOf(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The lesson's mean bit rate in bytes a second, from its length and its duration.
QCoro::Task<qint64> bytesPerSecondOf(QString video) {
    QMediaPlayer probe;
    probe.setSource(QUrl::fromLocalFile(video));
    co_await waitFor([&probe] { return probe.duration() > 0; }, 30000);
    co_return QFileInfo(video).size() * 1000 / qMax<qint64>(1000, probe.duration());
}

// Starts the service thread and the client on the lessons screen; false (and the program ends)
// when either does not come up.
QCoro::Task<bool> startWithOwnService(ServiceThread& thread) {
    thread.start();
    if (!co_await waitFor([&thread] { return thread.ready || thread.failed; }, 30000) ||
        thread.failed) {
        co_await fail("the service did not start");
        co_return false;
    }
    co_await startClient(QUrl(thread.origin + QStringLiteral("/api/v1/")), thread.token, false);
    if (!co_await showLessons()) {
        co_await fail("the lessons did not load");
        co_return false;
    }
    co_return true;
}

// The lesson's cache goes between rounds, so that each round fetches what it plays.
void forgetLessons() {
    QDir(LessonCache::defaultFolder()).removeRecursively();
}

LessonPlayback* shownPlayback() {
    const MyScreen* panel = g_host == nullptr ? nullptr : g_host->findChild<MyScreen*>();
    return panel == nullptr ? nullptr : panel->playback();
}

// Opens the lesson from its card and plays it to `ms`; the playback, or null.
QCoro::Task<LessonPlayback*> openAndPlayTo(FirstPictureWatch& watch, qint64 ms) {
    if (co_await tapToFirstPicture(watch) < 0 || shownPlayback() == nullptr) {
        co_return nullptr;
    }
    const bool played = co_await waitFor(
        [ms] { return shownPlayback() != nullptr && shownPlayback()->position() >= ms; }, 60000);
    co_return played ? shownPlayback() : nullptr;
}

// Whether the playback went into Refilling (its bytes ran out) while this lives.
class RefillWatch {
public:
    explicit RefillWatch(LessonPlayback* playback) {
        m_connection = QObject::connect(playback, &LessonPlayback::stateChanged, [this, playback] {
            refilled = refilled || playback->phase() == LessonPlayback::Phase::Refilling;
        });
    }
    ~RefillWatch() { QObject::disconnect(m_connection); }
    RefillWatch(const RefillWatch&) = delete;
    RefillWatch& operator=(const RefillWatch&) = delete;

    bool refilled = false;

private:
    QMetaObject::Connection m_connection;
};

// Cuts the service for `duration` from now; the moment it accepts again, or 0.
QCoro::Task<qint64> dropFor(ServiceThread& thread, std::chrono::milliseconds duration,
                            qint64 paceAfter) {
    const quint16 port = static_cast<quint16>(QUrl(thread.origin).port());
    thread.drop(duration, paceAfter);
    qInfo("the service cuts and refuses");
    std::atomic<qint64> backNs{0};
    std::thread poll([&backNs, port, duration] {
        std::this_thread::sleep_for(duration - 500ms);
        backNs = acceptsAgainNs(port, 10000);
    });
    co_await waitFor([&backNs] { return backNs != 0; }, int(duration.count()) + 12000);
    poll.join();
    qInfo("the service accepts again");
    co_return backNs.load();
}

// Row 11: the lesson starved (sent at its own bit rate, so nothing is buffered ahead), cut 3 s in
// and refused for 3 s, then sent unpaced: from the moment the service accepts again to the next
// new picture painted. The reference, each round: opening the lesson to its first picture with an
// empty cache and an unpaced service.
QCoro::Task<> runDroppedStream(QString video, int rounds) {
    const qint64 rate = co_await bytesPerSecondOf(video);
    ServiceThread thread(video);
    if (!co_await startWithOwnService(thread)) {
        co_return;
    }
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    PaintLog paints;
    qApp->installEventFilter(&paints);
    QList<qint64> opens;
    QList<qint64> resumes;
    QList<qint64> aheads;
    int starved = 0;
    for (int round = 0; round <= rounds; ++round) {
        forgetLessons();
        thread.setPace(0);
        const qint64 open = co_await tapToFirstPicture(watch);
        co_await back();
        co_await QCoro::sleepFor(500ms);
        forgetLessons();
        thread.setPace(rate);
        LessonPlayback* playback = co_await openAndPlayTo(watch, 3000);
        if (open < 0 || playback == nullptr) {
            co_await fail("the lesson did not play");
            co_return;
        }
        RefillWatch refill(playback);
        // A trace of the way back, for the developer log (QT_LOGGING_RULES="default.info=true").
        const QMetaObject::Connection traceState =
            QObject::connect(playback, &LessonPlayback::stateChanged, [playback] {
                qInfo() << "playback" << playback->phase() << "buffer"
                        << playback->backend()->bufferProgress();
            });
        const QMetaObject::Connection traceBuffer = QObject::connect(
            playback, &LessonPlayback::bufferedChanged,
            [playback] { qInfo() << "buffer" << playback->backend()->bufferProgress(); });
        const QMetaObject::Connection traceStream = QObject::connect(
            playback->stream(), &LessonStream::phaseChanged,
            [playback] { qInfo() << "stream" << int(playback->stream()->phase()); });
        paints.clear();
        const qint64 cutNs = ProcessProbe::monotonicNs();
        const LessonCacheFile* cache = playback->stream()->cacheFile();
        // How far ahead of the picture the lesson's bytes reached at the cut, in ms of media.
        const qint64 aheadMs =
            (cache == nullptr ? 0 : cache->recordedRanges().totalBytes()) * 1000 / rate -
            playback->position();
        qInfo("round %d: the bytes reach %lld ms past the position at the cut", round, aheadMs);
        // Even at the lesson's own rate the player starts some seconds ahead (what it buffered
        // while opening): the refusal lasts until those have played, then 3 s more.
        const qint64 backNs =
            co_await dropFor(thread, std::chrono::milliseconds(qMax<qint64>(0, aheadMs)) + 3s, 0);
        co_await waitFor([&paints, backNs] { return paints.firstAfter(backNs).has_value(); },
                         20000);
        const std::optional<PaintLog::Picture> resumed = paints.firstAfter(backNs);
        QObject::disconnect(traceState);
        QObject::disconnect(traceBuffer);
        QObject::disconnect(traceStream);
        if (backNs == 0 || !resumed) {
            co_await fail("the lesson did not come back");
            co_return;
        }
        // Starved: the picture stood still (the bytes ran out) before the service came back.
        const QList<PaintLog::Picture> before = paints.pictures();
        qint64 lastBeforeNs = cutNs;
        for (const PaintLog::Picture& picture : before) {
            if (picture.ns <= backNs) {
                lastBeforeNs = picture.ns;
            }
        }
        qInfo(
            "round %d: refilled %d, the picture stood still %lld ms before the service came "
            "back, resumed %lld ms after it",
            round, int(refill.refilled), (backNs - lastBeforeNs) / 1000000,
            (resumed->ns - backNs) / 1000000);
        if (round > 0) {  // round 0 is the warm-up
            opens << open;
            aheads << aheadMs;
            resumes << resumed->ns - backNs;
            starved += refill.refilled && backNs - lastBeforeNs > 500000000 ? 1 : 0;
        }
        co_await back();
        co_await QCoro::sleepFor(1000ms);
    }
    qApp->removeEventFilter(&paints);
    qApp->removeEventFilter(&watch);
    print("open_us", medianOf(opens) / 1000);
    print("resume_us", medianOf(resumes) / 1000);
    print("resume_max_us", *std::max_element(resumes.cbegin(), resumes.cend()) / 1000);
    print("starved_rounds", starved);
    print("ahead_ms", medianOf(aheads));
    print("pace_bytes_per_s", rate);
    thread.quit();
    thread.wait();
    QCoreApplication::exit(0);
}

// The longest time a picture stood beyond one frame interval among `pictures`, in ms.
qint64 longestStandstillMs(const QList<PaintLog::Picture>& pictures, qint64 frameMs) {
    qint64 longest = 0;
    for (qsizetype i = 1; i < pictures.size(); ++i) {
        longest = qMax(longest, (pictures[i].ns - pictures[i - 1].ns) / 1000000 - frameMs);
    }
    return longest;
}

// Row 11, beside it: the service unpaced, the lesson played 8 s (the stream's read-ahead full),
// then cut and refused for 3 s: how long the picture stood still beyond one frame interval from
// the cut to 4 s after the service came back, against the same measure over the 3 s before the
// cut.
QCoro::Task<> runReadAheadDrop(QString video, int rounds) {
    ServiceThread thread(video);
    if (!co_await startWithOwnService(thread)) {
        co_return;
    }
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    PaintLog paints;
    qApp->installEventFilter(&paints);
    QList<qint64> stills;
    QList<qint64> calm;
    QList<qint64> readAhead;
    int refilled = 0;
    qint64 frameMs = 0;
    for (int round = 0; round <= rounds; ++round) {
        forgetLessons();
        LessonPlayback* playback = co_await openAndPlayTo(watch, 5000);
        if (playback == nullptr) {
            co_await fail("the lesson did not play");
            co_return;
        }
        paints.clear();
        co_await waitFor([playback] { return playback->position() >= 8000; }, 30000);
        RefillWatch refill(playback);
        const qint64 cutNs = ProcessProbe::monotonicNs();
        const LessonCacheFile* cache = playback->stream()->cacheFile();
        const qint64 held = cache == nullptr ? 0 : cache->recordedRanges().totalBytes();
        const qint64 backNs = co_await dropFor(thread, 3s, 0);
        co_await QCoro::sleepFor(4000ms);
        if (backNs == 0 || shownPlayback() != playback) {
            co_await fail("the lesson did not come back");
            co_return;
        }
        QList<PaintLog::Picture> during;
        QList<PaintLog::Picture> calmBefore;
        QList<qint64> steps;
        const QList<PaintLog::Picture> all = paints.pictures();
        for (qsizetype i = 0; i < all.size(); ++i) {
            (all[i].ns < cutNs ? calmBefore : during) << all[i];
            if (i > 0 && all[i].ns < cutNs) {
                steps << all[i].frameMs - all[i - 1].frameMs;
            }
        }
        // The lesson's own frame interval, from the moments of the frames drawn before the cut.
        frameMs = qMax<qint64>(1, medianOf(steps));
        if (!calmBefore.isEmpty()) {
            during.prepend(calmBefore.last());  // the gap that straddles the cut counts
        }
        if (round > 0) {  // round 0 is the warm-up
            stills << longestStandstillMs(during, frameMs);
            calm << longestStandstillMs(calmBefore, frameMs);
            readAhead << held;
            refilled += refill.refilled ? 1 : 0;
        }
        co_await back();
        co_await QCoro::sleepFor(1000ms);
    }
    qApp->removeEventFilter(&paints);
    qApp->removeEventFilter(&watch);
    print("still_us", medianOf(stills) * 1000);
    print("still_max_us", *std::max_element(stills.cbegin(), stills.cend()) * 1000);
    print("calm_still_us", medianOf(calm) * 1000);
    print("frame_us", frameMs * 1000);
    print("cached_bytes", medianOf(readAhead));
    print("refilled_rounds", refilled);
    thread.quit();
    thread.wait();
    QCoreApplication::exit(0);
}

// Row 12: the lesson played 8 s, then the Left key on the video screen (back 5 s, to a watched
// moment): from the key press to the first new picture painted from there.
QCoro::Task<> runSeekBack(QUrl baseUrl, QString token, int rounds, int playMs) {
    co_await startClient(baseUrl, token, false);
    if (!co_await showLessons()) {
        co_await fail("the lessons did not load");
        co_return;
    }
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    PaintLog paints;
    qApp->installEventFilter(&paints);
    QList<qint64> seeks;
    QList<qint64> landed;
    for (int round = 0; round <= rounds; ++round) {
        forgetLessons();
        LessonPlayback* playback = co_await openAndPlayTo(watch, playMs);
        auto* screen = g_host->findChild<WindowsVideoScreen*>();
        if (playback == nullptr || screen == nullptr) {
            co_await fail("the lesson did not play");
            co_return;
        }
        const qint64 from = playback->position();
        // Well before any picture the player could still have shown from where it was.
        const auto watched = [from](qint64 frameMs) {
            return frameMs >= 0 && frameMs < from - 2000;
        };
        paints.clear();
        const qint64 pressNs = ProcessProbe::monotonicNs();
        QTest::keyClick(screen, Qt::Key_Left);
        co_await waitFor([&] { return paints.firstAfter(pressNs, watched).has_value(); }, 30000);
        const std::optional<PaintLog::Picture> shown = paints.firstAfter(pressNs, watched);
        if (!shown) {
            co_await fail("no picture after the seek");
            co_return;
        }
        if (round > 0) {  // round 0 is the warm-up
            seeks << shown->ns - pressNs;
            landed << from - shown->frameMs;
        }
        co_await back();
        co_await QCoro::sleepFor(1000ms);
    }
    qApp->removeEventFilter(&paints);
    qApp->removeEventFilter(&watch);
    print("seek_us", medianOf(seeks) / 1000);
    print("seek_max_us", *std::max_element(seeks.cbegin(), seeks.cend()) / 1000);
    print("seek_back_ms", medianOf(landed));
    QCoreApplication::exit(0);
}

// Row 13: the whole lesson watched with three drops (3 s each) and two seeks back (the Left key),
// the service sending at twice the lesson's bit rate: the bytes it sent for the lesson's file
// against the file's length. Only the service's files are counted, so the bytes are the lesson's.
QCoro::Task<> runBytesPerBytePlayed(QString video) {
    const qint64 rate = co_await bytesPerSecondOf(video);
    ServiceThread thread(video);
    if (!co_await startWithOwnService(thread)) {
        co_return;
    }
    thread.setPace(rate * 2);
    forgetLessons();
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    LessonPlayback* playback = co_await openAndPlayTo(watch, 0);
    qApp->removeEventFilter(&watch);
    auto* screen = g_host->findChild<WindowsVideoScreen*>();
    if (playback == nullptr || screen == nullptr) {
        co_await fail("the lesson did not play");
        co_return;
    }
    // Position (ms) -> what happens there, in order.
    const QList<QPair<qint64, bool>> events{
        {6000, true}, {12000, false}, {16000, true}, {22000, false}, {26000, true}};
    for (const auto& [at, isDrop] : events) {
        if (!co_await waitFor([playback, at] { return playback->position() >= at; }, 120000)) {
            co_await fail("the lesson did not play on");
            co_return;
        }
        if (isDrop) {
            if (co_await dropFor(thread, 3s, rate * 2) == 0) {
                co_await fail("the service did not come back");
                co_return;
            }
        } else {
            QTest::keyClick(screen, Qt::Key_Left);
            co_await QCoro::sleepFor(500ms);
        }
    }
    if (!co_await waitFor([playback] { return playback->hasEnded(); }, 180000)) {
        co_await fail("the lesson did not end");
        co_return;
    }
    qint64 sent = 0;
    int requests = 0;
    ByteRanges distinct;
    thread.onService([&](LearningService& learning) {
        for (const LearningService::ServedRange& range : learning.servedRanges()) {
            sent += range.length;
            ++requests;
            if (range.length > 0) {
                distinct.add(range.first, range.first + range.length);
            }
        }
    });
    print("sent_bytes", sent);
    print("distinct_bytes", distinct.totalBytes());
    print("file_bytes", QFileInfo(video).size());
    print("requests", requests);
    thread.quit();
    thread.wait();
    QCoreApplication::exit(0);
}

QCoro::Task<> runDownloadedFirstFrame(QString video, int rounds) {
    ServiceThread thread(video);
    thread.start();
    if (!co_await waitFor([&thread] { return thread.ready || thread.failed; }, 30000) ||
        thread.failed) {
        co_await fail("the service did not start");
        co_return;
    }
    co_await startClient(QUrl(thread.origin + QStringLiteral("/api/v1/")), thread.token, false);
    // Downloads are kept per student.
    co_await CacheHelper::save(QStringLiteral("username"), QStringLiteral("student"));
    LessonModel lesson;
    lesson.id = qint64(1001);
    lesson.name = QStringLiteral("Lesson 1: equations");
    lesson.progress = true;
    VideoModel record;
    record.path = thread.origin + QStringLiteral("/storage/videos/lesson.mp4");
    LessonDownload* download = LessonDownloads::current()->download(lesson, record, {});
    if (download == nullptr ||
        !co_await waitFor([download] { return download->isComplete(); }, 300000)) {
        co_await fail("the lesson did not download");
        co_return;
    }
    // Offline: the service is gone and the machine says so.
    thread.quit();
    thread.wait();
    FakeConnectivityMonitor::install({ConnectionKind::None});
    g_navigator->push(std::make_unique<DownloadsScreen>());
    co_await QCoro::sleepFor(1500ms);
    auto* screen = g_host->findChild<DownloadsScreen*>();
    if (screen == nullptr || screen->rows().isEmpty()) {
        co_await fail("no downloaded lesson listed");
        co_return;
    }
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    QList<qint64> times;
    for (int round = 0; round <= rounds; ++round) {
        watch.paintedNs = 0;
        CustomButton* play = screen->rows().first()->playButton();
        const qint64 start = ProcessProbe::monotonicNs();
        QTest::mouseClick(play, Qt::LeftButton);
        if (!co_await waitFor([&watch] { return watch.paintedNs != 0; }, 60000)) {
            co_await fail("no picture");
            co_return;
        }
        if (round > 0) {  // round 0 is the warm-up
            times << watch.paintedNs - start;
        }
        co_await QCoro::sleepFor(500ms);
        co_await back();
        co_await QCoro::sleepFor(1000ms);
    }
    qApp->removeEventFilter(&watch);
    std::sort(times.begin(), times.end());
    print("first_frame_us", times[times.size() / 2] / 1000);
    print("first_frame_min_us", times.first() / 1000);
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("serve") && args.size() == 3) {
        return serve(args[2]);
    }

    const QUrl baseUrl(args.value(2));
    const QString token = args.value(3);
    if (mode == QLatin1String("play") && args.size() == 7) {
        const int width = args[4].toInt();
        const int height = args[5].toInt();
        const int seconds = args[6].toInt();
        QTimer::singleShot(0, [=] { runPlay(baseUrl, token, width, height, seconds); });
    } else if (mode == QLatin1String("first-frame") && args.size() == 5) {
        const int rounds = qMax(1, args[4].toInt());
        QTimer::singleShot(0, [=] { runFirstFrame(baseUrl, token, rounds); });
    } else if (mode == QLatin1String("return") && args.size() == 6) {
        const int rounds = qMax(1, args[4].toInt());
        const int seconds = args[5].toInt();
        QTimer::singleShot(0, [=] { runReturn(baseUrl, token, rounds, seconds); });
    } else if (mode == QLatin1String("dropped-stream") && args.size() == 4) {
        const QString video = args[2];
        const int rounds = qMax(1, args[3].toInt());
        QTimer::singleShot(0, [=] { runDroppedStream(video, rounds); });
    } else if (mode == QLatin1String("downloaded-first-frame") && args.size() == 4) {
        const QString video = args[2];
        const int rounds = qMax(1, args[3].toInt());
        QTimer::singleShot(0, [=] { runDownloadedFirstFrame(video, rounds); });
    } else if (mode == QLatin1String("read-ahead-drop") && args.size() == 4) {
        const QString video = args[2];
        const int rounds = qMax(1, args[3].toInt());
        QTimer::singleShot(0, [=] { runReadAheadDrop(video, rounds); });
    } else if (mode == QLatin1String("seek-back") && args.size() == 6) {
        const int rounds = qMax(1, args[4].toInt());
        const int playMs = args[5].toInt();
        QTimer::singleShot(0, [=] { runSeekBack(baseUrl, token, rounds, playMs); });
    } else if (mode == QLatin1String("bytes-per-byte") && args.size() == 3) {
        const QString video = args[2];
        QTimer::singleShot(0, [=] { runBytesPerBytePlayed(video); });
    } else {
        std::fprintf(stderr,
                     "usage: orvane-bench-video serve VIDEO | play URL TOKEN WIDTH HEIGHT SECONDS "
                     "| first-frame URL TOKEN ROUNDS | return URL TOKEN ROUNDS SECONDS "
                     "| dropped-stream VIDEO ROUNDS | read-ahead-drop VIDEO ROUNDS "
                     "| seek-back URL TOKEN ROUNDS PLAY_MS | bytes-per-byte VIDEO "
                     "| downloaded-first-frame VIDEO ROUNDS\n");
        return 2;
    }
    const int status = QApplication::exec();
    // The keychain is shared with the other benchmark programs: no token is left behind.
    if (CacheHelper::sharedPreferences() != nullptr) {
        awaitTask(CacheHelper::remove());
    }
    g_host.reset();
    AppNavigator::resetForTests();
    AppToast::resetForTests();
    FakeConnectivityMonitor::uninstall();
    return status;
}
