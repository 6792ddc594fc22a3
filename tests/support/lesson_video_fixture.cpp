/*
 * Sets up a signed-in client and the video screen of one lesson. The constructor starts a trusted
 * FakeService, clears the lesson cache folder and starts the client against the service with the
 * language set to "ar". It then saves a token that the service issued, so requests go out signed
 * in. open builds the WindowsVideoScreen and waits for its player panel, keeping guarded pointers
 * to the panel and its backend; openPlaying also waits for playback to move. encodeLesson makes
 * longer test videos with GStreamer.
 */
#include "support/lesson_video_fixture.h"

#include "core/media/lesson_cache.h"
#include "core/media/qt_player_backend.h"
#include "core/network/local/cache/cache_helper.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <gst/gst.h>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Generous: the sanitizer build on a busy machine takes seconds to start a video.
constexpr int kWaitMs = 15000;

}  // namespace

bool LessonVideoFixture::mediaAvailable() {
    // A temporary backend is built only to ask whether playback works on this machine.
    return QtPlayerBackend().isAvailable();
}

bool LessonVideoFixture::encodeLesson(const QString& file, int seconds, int bitsPerSecond) {
    // GStreamer must be initialised before the description is parsed; there are no command-line
    // arguments to pass.
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    const QByteArray description =
        QStringLiteral(
            "videotestsrc num-buffers=%1 pattern=snow ! video/x-raw,width=320,height=240,"
            "framerate=25/1 ! vp8enc deadline=1 cpu-used=16 end-usage=cbr target-bitrate=%2 "
            "keyframe-max-dist=25 ! webmmux ! filesink name=out")
            .arg(seconds * 25)
            .arg(bitsPerSecond)
            .toUtf8();
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    // A pipeline can come back together with an error set, so both are checked, and each is
    // released before returning false.
    if (pipeline == nullptr || error != nullptr) {
        qWarning() << "Cannot make the longer lesson:" << (error ? error->message : "");
        g_clear_error(&error);
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        return false;
    }
    // The file sink is looked up by its name "out" so the path can be set as a property, in the
    // file system's encoding, rather than written into the description text.
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", QFile::encodeName(file).constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits up to 120 seconds for end-of-stream or an error. A time-out gives null, and that
    // counts as failure, like an error does.
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = end != nullptr && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end != nullptr) {
        gst_message_unref(end);
    }
    gst_object_unref(bus);
    // The pipeline is taken to the NULL state before its last reference is dropped, as GStreamer
    // requires.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}

LessonVideoFixture::LessonVideoFixture(const QString& dataFile)
    : m_fake(std::make_unique<FakeService>(FakeService::Certificate::Trusted, dataFile)) {
    // Each test fetches its lesson afresh: what an earlier one cached would hide the network.
    QDir(LessonCache::defaultFolder()).removeRecursively();
    TestState::startClient(m_fake->baseUrl(), TestState::json("{'lang':'ar'}"));
    QString token = m_fake->service().issueToken(FakeService::kUsername);
    // The token save is awaited, so it is stored before any screen is opened.
    awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
}

LessonVideoFixture::~LessonVideoFixture() {
    // The screen is dropped first, while the static services and the fake service it may still use
    // exist; then the state is reset, and only then does the service stop.
    m_screen.reset();
    TestState::reset();
    m_fake.reset();
}

void LessonVideoFixture::serveVideoAt(const QString& path) {
    // Only the lesson video route is scripted: the record keeps id 1 and carries the given path.
    m_fake->service().script(
        QStringLiteral("materials/lesson/video"),
        FakeService::answer(
            200, QStringLiteral("{\"data\":{\"id\":1,\"path\":\"%1\"}}").arg(path).toUtf8()));
}

bool LessonVideoFixture::open(QSize window) {
    LessonModel lesson;
    lesson.id = kLessonId;
    lesson.name = kLessonName;
    // Opening again replaces any earlier screen owned here.
    m_screen = std::make_unique<WindowsVideoScreen>(lesson);
    m_screen->resize(window);
    m_screen->show();
    // Fails if the window is not exposed or the panel does not appear within kWaitMs (15 s).
    if (!QTest::qWaitForWindowExposed(m_screen.get()) ||
        !test_support::waitUntil([this] { return m_screen->playerPanel() != nullptr; }, kWaitMs)) {
        return false;
    }
    // These are QPointers, so they go null if the panel or the backend is deleted, for example by
    // close().
    m_panel = m_screen->playerPanel();
    m_player = m_panel->playback()->backend();
    return true;
}

bool LessonVideoFixture::openPlaying(QSize window) {
    return open(window) &&
           test_support::waitUntil(
               [this] {
                   // The player must be Playing, Buffered or Loaded, and past position 0. After
                   // the wait, a backend error or a failed playback still makes the result false.
                   const auto status = m_player->status();
                   return m_player->state() == PlayerBackend::State::Playing &&
                          (status == PlayerBackend::Status::Buffered ||
                           status == PlayerBackend::Status::Loaded) &&
                          m_player->position() > 0;
               },
               kWaitMs) &&
           m_player->error() == PlayerBackend::Error::None && !m_panel->playback()->hasFailed();
}

void LessonVideoFixture::close() {
    m_screen.reset();
}
