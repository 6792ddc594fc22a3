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
//       serves VIDEO itself (on a thread of its own), sent at twice its bit rate so that a cut
//       matters; each round: tap -> first picture (open_us), play 3 s, the service cuts every
//       connection and refuses for 3 s, then answers again -> the next new picture painted
//       (resume_us, from the moment the port accepts again); medians after a warm-up round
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
#include "core/media/lesson_playback.h"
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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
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

// The service of the dropped-stream figure, on a thread of its own so that it keeps answering
// whatever the app's thread does.
class ServiceThread : public QThread {
public:
    ServiceThread(QString video, qint64 bytesPerSecond)
        : m_video(std::move(video)), m_bytesPerSecond(bytesPerSecond) {}

    QString origin;
    QString token;
    LearningService* service = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};

protected:
    void run() override {
        QTemporaryDir folder;
        std::unique_ptr<LearningService> own = makeVideoService(folder, m_video, origin, token);
        if (!own) {
            failed = true;
            return;
        }
        ScriptedReply paced;
        paced.bytesPerSecond = m_bytesPerSecond;
        own->script(QStringLiteral("storage"), paced);
        service = own.get();
        ready = true;
        exec();
        service = nullptr;
    }

private:
    QString m_video;
    qint64 m_bytesPerSecond;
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

QCoro::Task<> runDroppedStream(QString video, int rounds) {
    // Twice the file's mean bit rate: ahead of playback, never far ahead.
    QMediaPlayer probe;
    probe.setSource(QUrl::fromLocalFile(video));
    co_await waitFor([&probe] { return probe.duration() > 0; }, 30000);
    const qint64 seconds = qMax<qint64>(1, probe.duration() / 1000);
    ServiceThread thread(video, QFileInfo(video).size() * 2 / seconds);
    thread.start();
    if (!co_await waitFor([&thread] { return thread.ready || thread.failed; }, 30000) ||
        thread.failed) {
        co_await fail("the service did not start");
        co_return;
    }
    const quint16 port = static_cast<quint16>(QUrl(thread.origin).port());
    co_await startClient(QUrl(thread.origin + QStringLiteral("/api/v1/")), thread.token, false);
    if (!co_await showLessons()) {
        co_await fail("the lessons did not load");
        co_return;
    }
    FirstPictureWatch watch;
    qApp->installEventFilter(&watch);
    QList<qint64> opens;
    QList<qint64> resumes;
    for (int round = 0; round <= rounds; ++round) {
        const qint64 open = co_await tapToFirstPicture(watch);
        const MyScreen* panel = g_host->findChild<MyScreen*>();
        if (open < 0 || panel == nullptr) {
            co_await fail("no picture");
            co_return;
        }
        LessonPlayback* playback = panel->playback();
        if (!co_await waitFor([playback] { return playback->position() >= 3000; }, 30000)) {
            co_await fail("the lesson did not play");
            co_return;
        }
        QSignalSpy recovered(playback, &LessonPlayback::recovered);
        qint64 backNs = 0;
        QMetaObject::invokeMethod(
            thread.service, [service = thread.service] { service->refuseConnections(3s); },
            Qt::BlockingQueuedConnection);
        std::thread poll([&backNs, port] {
            std::this_thread::sleep_for(2500ms);
            backNs = acceptsAgainNs(port, 10000);
        });
        const bool cameBack =
            co_await waitFor([&recovered] { return !recovered.isEmpty(); }, 60000);
        poll.join();
        const VideoSurface* surface = shownSurface();
        const int drawn = surface == nullptr ? 0 : surface->picturesDrawn();
        qint64 paintedNs = 0;
        if (cameBack && surface != nullptr) {
            co_await waitFor([surface, drawn] { return surface->picturesDrawn() > drawn; }, 10000);
            paintedNs = ProcessProbe::monotonicNs();
        }
        if (!cameBack || backNs == 0 || paintedNs == 0) {
            co_await fail("the lesson did not come back");
            co_return;
        }
        if (round > 0) {  // round 0 is the warm-up
            opens << open;
            resumes << paintedNs - backNs;
        }
        co_await back();
        co_await QCoro::sleepFor(1000ms);
    }
    qApp->removeEventFilter(&watch);
    std::sort(opens.begin(), opens.end());
    std::sort(resumes.begin(), resumes.end());
    print("open_us", opens[opens.size() / 2] / 1000);
    print("resume_us", resumes[resumes.size() / 2] / 1000);
    print("resume_max_us", resumes.last() / 1000);
    thread.quit();
    thread.wait();
    QCoreApplication::exit(0);
}

QCoro::Task<> runDownloadedFirstFrame(QString video, int rounds) {
    ServiceThread thread(video, 0);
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
    } else {
        std::fprintf(stderr,
                     "usage: orvane-bench-video serve VIDEO | play URL TOKEN WIDTH HEIGHT SECONDS "
                     "| first-frame URL TOKEN ROUNDS | return URL TOKEN ROUNDS SECONDS "
                     "| dropped-stream VIDEO ROUNDS | downloaded-first-frame VIDEO ROUNDS\n");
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
