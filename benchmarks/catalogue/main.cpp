// The catalogue screens against the learning service, started in a child process (`serve`) with
// scripted lists:
//   orvane-bench-catalogue tap N ROUNDS     median time from the lessons screen's fetch to the
//                                           first paint of its grid (app_us), against a plain
//                                           QNetworkAccessManager GET of the same body (raw_us)
//   orvane-bench-catalogue scroll           paint time of the 10 000-lesson grid per scroll step
//   orvane-bench-catalogue memory|idle home|lessons [IDLE_SECONDS]
//                                           the probe on the home screen with 1 000 subjects, or
//                                           on the 10 000-lesson list scrolled to its end
//   orvane-bench-catalogue animations home|lessons
//                                           lists the animations still running once settled
// The lessons screen is shown alone in the window (no navigator), so no transition animation
// is part of any figure.

#include "core/helper/app_locales.h"
#include "core/helper/app_toast.h"
#include "core/helper/json_text.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/toast_host.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "probe_session.h"
#include "process_probe.h"
#include "signed_in_client.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sys/prctl.h>
#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <boost/json/value.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<ToastHost> g_host;
// The service answers from a child process, as a real one would from another machine: its
// memory, TLS work and threads stay out of the client's figures.
std::unique_ptr<QProcess> g_server;
QUrl g_baseUrl;
QString g_token;

QByteArray lessonsBody(int count) {
    QByteArray body = "{\"data\":[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += QStringLiteral(
                    "{\"id\":%1,\"name\":\"Lesson %1: solving linear equations\","
                    "\"formatted_period\":\"12:%2\",\"progress\":%3}")
                    .arg(i)
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 2 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                    .toUtf8();
    }
    return body + "]}";
}

QByteArray subjectsBody(int count) {
    QByteArray body = "{\"data\":[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += QStringLiteral("{\"id\":%1,\"name\":\"Subject %1\"}").arg(i + 1).toUtf8();
    }
    return body + "]}";
}

// The `serve` mode: the fake service with the two lists scripted; prints its address and a token,
// then serves until the client that started it ends.
int serve(int subjects, int lessons) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    FakeService service;
    service->script(QStringLiteral("subjects/user"),
                    FakeService::answer(200, subjectsBody(subjects)));
    service->script(QStringLiteral("lessons/unit"), FakeService::answer(200, lessonsBody(lessons)));
    std::printf("url %s\ntoken %s\n", qPrintable(service.baseUrl().toString()),
                qPrintable(service.service().issueToken(FakeService::kUsername)));
    std::fflush(stdout);
    return QApplication::exec();
}

// Starts `serve` and reads its address and token.
QCoro::Task<bool> startServer(int subjects, int lessons) {
    g_server = std::make_unique<QProcess>();
    g_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    g_server->setProcessEnvironment(environment);
    g_server->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("serve"), QString::number(subjects), QString::number(lessons)});
    QElapsedTimer waited;
    waited.start();
    while (g_baseUrl.isEmpty() || g_token.isEmpty()) {
        if (g_server->canReadLine()) {
            const QString line = QString::fromUtf8(g_server->readLine()).trimmed();
            if (line.startsWith(QLatin1String("url "))) {
                g_baseUrl = QUrl(line.mid(4));
            } else if (line.startsWith(QLatin1String("token "))) {
                g_token = line.mid(6);
            }
            continue;
        }
        if (g_server->state() == QProcess::NotRunning || waited.elapsed() > 30000) {
            std::fprintf(stderr, "the service did not start\n");
            co_return false;
        }
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// Starts the service and the client's static services as start-up does, signed in.
QCoro::Task<bool> startClient(int subjects, int lessons) {
    const bool started = co_await startServer(subjects, lessons);
    if (!started) {
        QCoreApplication::exit(1);
        co_return false;
    }
    co_await SignedInClient::prepare(g_baseUrl, g_token);
    g_host = std::make_unique<ToastHost>();
    g_host->resize(420, 840);
    g_host->show();
    AppToast::attach(g_host.get());
    co_return true;
}

CatalogueList* shownList() {
    if (g_host == nullptr || g_host->frame() == nullptr) {
        return nullptr;
    }
    return g_host->frame()->findChild<CatalogueList*>();
}

std::unique_ptr<LessonsScreen> lessonsScreen() {
    UnitModel unit;
    unit.id = JsonNumber(qint64(101));
    unit.name = QStringLiteral("Equations");
    return std::make_unique<LessonsScreen>(unit);
}

double medianOf(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// Notes the time of the first paint event of the shown list's grid.
class GridPaintWatch : public QObject {
public:
    qint64 paintedNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (paintedNs == 0 && event->type() == QEvent::Paint) {
            const CatalogueList* list = shownList();
            if (list != nullptr && list->grid() != nullptr && watched == list->grid()->viewport()) {
                paintedNs = ProcessProbe::monotonicNs();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QCoro::Task<qint64> appRound(GridPaintWatch& watch) {
    watch.paintedNs = 0;
    g_host->setFrame(std::make_unique<QWidget>());
    co_await QCoro::sleepFor(20ms);
    const qint64 start = ProcessProbe::monotonicNs();
    g_host->setFrame(lessonsScreen());
    while (watch.paintedNs == 0) {
        co_await QCoro::sleepFor(1ms);
    }
    co_return watch.paintedNs - start;
}

// A plain GET of the lessons; with `parse`, the body is also parsed as the client parses it (the
// work the app must add to the request before it has anything to show).
QCoro::Task<qint64> rawRound(QNetworkAccessManager& manager, bool parse) {
    QNetworkRequest request(g_baseUrl.resolved(QUrl(QStringLiteral("lessons/unit/101"))));
    request.setSslConfiguration(DioHelper::sslConfiguration());
    request.setRawHeader("Authorization", "Bearer " + g_token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    qint64 finishedNs = 0;
    qint64 bytes = 0;
    const qint64 start = ProcessProbe::monotonicNs();
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, parse, &finishedNs, &bytes] {
        const QByteArray body = reply->readAll();
        bytes = body.size();
        if (parse) {
            const boost::json::value json =
                JsonText::parse(std::string_view(body.constData(), body.size()));
            if (!json.is_object()) {
                bytes = 0;
            }
        }
        finishedNs = ProcessProbe::monotonicNs();
    });
    while (finishedNs == 0) {
        co_await QCoro::sleepFor(1ms);
    }
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || bytes == 0) {
        std::fprintf(stderr, "raw request failed: %s\n", qPrintable(reply->errorString()));
        QCoreApplication::exit(1);
    }
    co_return finishedNs - start;
}

QCoro::Task<> runTap(int count, int rounds) {
    const bool started = co_await startClient(1, count);
    if (!started) {
        co_return;
    }
    GridPaintWatch watch;
    qApp->installEventFilter(&watch);
    QNetworkAccessManager manager;
    // One round of each first, so that both go over a connection already set up.
    co_await rawRound(manager, false);
    co_await appRound(watch);
    QList<qint64> app;
    QList<qint64> raw;
    QList<qint64> parsed;
    for (int i = 0; i < rounds; ++i) {
        raw << co_await rawRound(manager, false);
        parsed << co_await rawRound(manager, true);
        app << co_await appRound(watch);
    }
    qApp->removeEventFilter(&watch);
    std::printf("app_us %lld\nraw_us %lld\nparsed_us %lld\napp_min_us %lld\nraw_min_us %lld\n",
                static_cast<long long>(medianOf(app) / 1000),
                static_cast<long long>(medianOf(raw) / 1000),
                static_cast<long long>(medianOf(parsed) / 1000),
                static_cast<long long>(*std::min_element(app.cbegin(), app.cend()) / 1000),
                static_cast<long long>(*std::min_element(raw.cbegin(), raw.cend()) / 1000));
    std::fflush(stdout);
    g_host->setFrame(std::make_unique<QWidget>());
    co_await QCoro::sleepFor(100ms);
    QCoreApplication::exit(0);
}

// Steps the scroll bar by one row (more when that would take over kMaxFrames frames) and times
// a full repaint of the viewport at each step: an upper bound, as a real scroll repaints only
// the rows it uncovers.
QCoro::Task<> runScroll() {
    constexpr int kMaxFrames = 20000;
    const bool started = co_await startClient(1, 10000);
    if (!started) {
        co_return;
    }
    g_host->setFrame(lessonsScreen());
    while (shownList() == nullptr || shownList()->grid() == nullptr) {
        co_await QCoro::sleepFor(10ms);
    }
    co_await QCoro::sleepFor(200ms);
    CatalogueGrid* grid = shownList()->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    const int step = std::max(grid->rowHeight(0), bar->maximum() / kMaxFrames + 1);
    QList<qint64> frames;
    for (int value = 0; value <= bar->maximum(); value += step) {
        bar->setValue(value);
        QElapsedTimer timer;
        timer.start();
        grid->viewport()->repaint();
        frames << timer.nsecsElapsed();
        if (frames.size() % 50 == 0) {
            QCoreApplication::processEvents();
        }
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&frames](double share) {
        return static_cast<long long>(frames[qsizetype(share * (frames.size() - 1))] / 1000);
    };
    std::printf("frames %lld\nstep_px %d\np50_us %lld\np95_us %lld\nmax_us %lld\n",
                static_cast<long long>(frames.size()), step, at(0.5), at(0.95), at(1.0));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

bool g_scrolled = false;

QCoro::Task<> showForProbe(bool lessons) {
    const bool started = co_await startClient(1000, 10000);
    if (!started) {
        co_return;
    }
    if (lessons) {
        g_host->setFrame(lessonsScreen());
    } else {
        g_host->setFrame(std::make_unique<HomeScreen>());
    }
}

// Ready once the list is drawn; the lessons list first scrolls to its end.
bool listReady(bool lessons) {
    const CatalogueList* list = shownList();
    if (list == nullptr || list->panel() != CatalogueList::Panel::List) {
        return false;
    }
    if (!lessons || g_scrolled) {
        return true;
    }
    QScrollBar* bar = list->grid()->verticalScrollBar();
    bar->setValue(bar->maximum());
    g_scrolled = true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    std::unique_ptr<ProbeSession> probe;
    if (mode == QLatin1String("serve")) {
        return serve(args.value(2).toInt(), args.value(3).toInt());
    }
    if (mode == QLatin1String("tap")) {
        const int count = args.value(2, QStringLiteral("1000")).toInt();
        const int rounds = args.value(3, QStringLiteral("20")).toInt();
        QTimer::singleShot(0, [count, rounds] { runTap(count, rounds); });
    } else if (mode == QLatin1String("scroll")) {
        QTimer::singleShot(0, [] { runScroll(); });
    } else if (mode == QLatin1String("animations")) {
        // Which animations still run once the list has settled (what the idle figure counts).
        const bool lessons = args.value(2) == QLatin1String("lessons");
        QTimer::singleShot(0, [lessons] { showForProbe(lessons); });
        QTimer::singleShot(8000, [] {
            QList<QAbstractAnimation*> animations = g_host->findChildren<QAbstractAnimation*>();
            animations << qApp->findChildren<QAbstractAnimation*>();
            for (const QAbstractAnimation* animation : animations) {
                if (animation->state() == QAbstractAnimation::Running) {
                    std::printf("running %s %s under %s %s visible %d\n",
                                animation->metaObject()->className(),
                                qPrintable(animation->objectName()),
                                animation->parent()->metaObject()->className(),
                                qPrintable(animation->parent()->objectName()),
                                int(qobject_cast<QWidget*>(animation->parent()) &&
                                    qobject_cast<QWidget*>(animation->parent())->isVisible()));
                }
            }
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    } else if (const auto probeMode = ProbeSession::parseMode(mode);
               probeMode && *probeMode != ProbeSession::Mode::Startup) {
        const bool lessons = args.value(2) == QLatin1String("lessons");
        probe = std::make_unique<ProbeSession>(
            *probeMode, args.value(3, QStringLiteral("10")).toInt(), [](QObject*) { return false; },
            [lessons] { return listReady(lessons); });
        QTimer::singleShot(0, [lessons] { showForProbe(lessons); });
    } else {
        std::fprintf(stderr,
                     "usage: orvane-bench-catalogue tap N ROUNDS | scroll | "
                     "memory|idle home|lessons [IDLE_SECONDS]\n");
        return 2;
    }
    const int status = QApplication::exec();
    // The keychain outlives this process and is shared with the other benchmark programs: a token
    // left there would start the next app run signed in, past the screen it measures.
    if (CacheHelper::sharedPreferences() != nullptr) {
        awaitTask(CacheHelper::remove());
    }
    probe.reset();
    g_host.reset();
    FakeConnectivityMonitor::uninstall();
    if (g_server != nullptr) {
        g_server->kill();
        g_server->waitForFinished();
    }
    return status;
}
