// The reference for the lesson video figures: a plain Qt player, QMediaPlayer + QVideoWidget in
// one window, as the toolkit's documentation builds one. It opens the same HTTPS address as
// the app; its only addition is that GStreamer's HTTPS source trusts the build's local
// authority (the service's certificate), as the app's does.
//   orvane-bench-qtplayer play URL WIDTH HEIGHT SECONDS   (WIDTH 0: full screen)
//       cpu_us, frames_decoded and media_ms over SECONDS of playback after a warm-up second,
//       then pss_kib, private_kib, rss_kib
//   orvane-bench-qtplayer first-frame URL ROUNDS
//       first_frame_us: median time from opening the address to the first decoded frame, over
//       ROUNDS rounds after one warm-up round (a new player and window each round)
//   orvane-bench-qtplayer seek-back URL ROUNDS PLAY_MS
//       seek_us: median time from setPosition(position - 5 s), once PLAY_MS have played, to the
//       first decoded frame from there, over ROUNDS rounds after one warm-up round (a new player
//       and window each round)

// GLib's `signals` clashes with Qt's macro: GStreamer and GIO come first.
#include <gio/gio.h>
#include <gst/gst.h>

#include "process_probe.h"

#include <QApplication>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QScreen>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

GTlsDatabase* g_database = nullptr;

gboolean onSourceSetup(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count >= 2 && g_database != nullptr) {
        auto* source = static_cast<GObject*>(g_value_get_object(&values[1]));
        if (source != nullptr &&
            g_object_class_find_property(G_OBJECT_GET_CLASS(source), "tls-database") != nullptr) {
            g_object_set(source, "tls-database", g_database, nullptr);
        }
    }
    return TRUE;
}

void trustLocalAuthority() {
    const char* file = ORVANE_BENCH_CA_FILE;
    if (file[0] == '\0') {
        return;
    }
    gst_init(nullptr, nullptr);
    g_database = g_tls_file_database_new(file, nullptr);
    GstElementFactory* factory = gst_element_factory_find("uridecodebin");
    if (factory == nullptr) {
        return;
    }
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    gst_object_unref(factory);
    if (loaded == nullptr) {
        return;
    }
    const GType type = gst_element_factory_get_element_type(loaded);
    g_type_class_ref(type);
    g_signal_add_emission_hook(g_signal_lookup("source-setup", type), 0, onSourceSetup, nullptr,
                               nullptr);
    gst_object_unref(loaded);
}

void print(const char* key, qint64 value) {
    std::printf("%s %lld\n", key, static_cast<long long>(value));
    std::fflush(stdout);
}

struct Player {
    QVideoWidget window;
    QMediaPlayer player;
    QAudioOutput audio;
    int frames = 0;
    qint64 firstFrameNs = 0;
    // The first frame before this moment of the media (ms) after a seek back, and when it came.
    qint64 seekBefore = -1;
    qint64 seekFrameNs = 0;

    Player(const QUrl& url, int width, int height) {
        player.setAudioOutput(&audio);
        player.setVideoOutput(&window);
        QObject::connect(window.videoSink(), &QVideoSink::videoFrameChanged, &window,
                         [this](const QVideoFrame& frame) {
                             if (!frame.isValid()) {
                                 return;
                             }
                             if (frames++ == 0) {
                                 firstFrameNs = ProcessProbe::monotonicNs();
                             }
                             if (seekBefore >= 0 && seekFrameNs == 0 && frame.startTime() >= 0 &&
                                 frame.startTime() / 1000 < seekBefore) {
                                 seekFrameNs = ProcessProbe::monotonicNs();
                             }
                         });
        if (width > 0) {
            window.resize(width, height);
            window.show();
        } else {
            window.showFullScreen();
            // Without a window manager (Xvfb) nothing gives a full-screen window the screen's
            // size.
            window.setGeometry(window.screen()->geometry());
        }
        player.setSource(url);
        player.play();
    }
};

void play(const QUrl& url, int width, int height, int seconds) {
    auto* player = new Player(url, width, height);
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [player, poll, seconds] {
        if (player->player.position() < 1000) {
            return;
        }
        poll->stop();
        const qint64 cpu = ProcessProbe::cpuTimeNs();
        const int frames = player->frames;
        const qint64 position = player->player.position();
        QTimer::singleShot(seconds * 1000, qApp, [player, cpu, frames, position] {
            print("cpu_us", (ProcessProbe::cpuTimeNs() - cpu) / 1000);
            print("frames_decoded", player->frames - frames);
            print("media_ms", player->player.position() - position);
            const ProcessProbe::Memory memory = ProcessProbe::memory();
            print("pss_kib", memory.pssKiB);
            print("private_kib", memory.privateKiB);
            print("rss_kib", memory.rssKiB);
            delete player;
            QCoreApplication::quit();
        });
    });
    poll->start(20);
}

QList<qint64> g_rounds;

void firstFrame(const QUrl& url, int rounds) {
    auto player = std::make_shared<std::unique_ptr<Player>>();
    auto start = std::make_shared<qint64>(ProcessProbe::monotonicNs());
    *player = std::make_unique<Player>(url, 1280, 720);
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        if (!*player || (*player)->firstFrameNs == 0) {
            return;
        }
        g_rounds << (*player)->firstFrameNs - *start;
        player->reset();
        if (g_rounds.size() > rounds) {
            poll->stop();
            g_rounds.removeFirst();  // the warm-up round
            std::sort(g_rounds.begin(), g_rounds.end());
            print("first_frame_us", g_rounds[g_rounds.size() / 2] / 1000);
            print("first_frame_min_us", g_rounds.first() / 1000);
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(1000, qApp, [=] {
            *start = ProcessProbe::monotonicNs();
            *player = std::make_unique<Player>(url, 1280, 720);
        });
    });
    poll->start(2);
}

// Each round a new player plays PLAY_MS, then is sent back 5 s; the time to its first frame
// from there.
void seekBack(const QUrl& url, int rounds, int playMs) {
    struct Round {
        std::unique_ptr<Player> player;
        qint64 seekNs = 0;
    };
    auto round = std::make_shared<Round>();
    round->player = std::make_unique<Player>(url, 1280, 720);
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        if (!round->player) {
            return;
        }
        Player& current = *round->player;
        if (round->seekNs == 0) {
            if (current.player.position() >= playMs) {
                const qint64 from = current.player.position();
                // Well before any frame the player could still show from where it was.
                current.seekBefore = from - 2000;
                round->seekNs = ProcessProbe::monotonicNs();
                current.player.setPosition(from - 5000);
            }
            return;
        }
        if (current.seekFrameNs == 0) {
            return;
        }
        g_rounds << current.seekFrameNs - round->seekNs;
        round->player.reset();
        round->seekNs = 0;
        if (g_rounds.size() > rounds) {
            poll->stop();
            g_rounds.removeFirst();  // the warm-up round
            std::sort(g_rounds.begin(), g_rounds.end());
            print("seek_us", g_rounds[g_rounds.size() / 2] / 1000);
            print("seek_max_us", g_rounds.last() / 1000);
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(1000, qApp,
                           [=] { round->player = std::make_unique<Player>(url, 1280, 720); });
    });
    poll->start(2);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // first-frame closes each round's window before the next opens.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    const QUrl url(args.value(2));
    trustLocalAuthority();
    if (mode == QLatin1String("play") && args.size() == 6) {
        play(url, args[3].toInt(), args[4].toInt(), args[5].toInt());
    } else if (mode == QLatin1String("first-frame") && args.size() == 4) {
        firstFrame(url, qMax(1, args[3].toInt()));
    } else if (mode == QLatin1String("seek-back") && args.size() == 5) {
        seekBack(url, qMax(1, args[3].toInt()), args[4].toInt());
    } else {
        std::fprintf(stderr,
                     "usage: orvane-bench-qtplayer play URL WIDTH HEIGHT SECONDS | "
                     "first-frame URL ROUNDS | seek-back URL ROUNDS PLAY_MS\n");
        return 2;
    }
    return QApplication::exec();
}
