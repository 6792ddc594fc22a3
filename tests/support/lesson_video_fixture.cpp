#include "support/lesson_video_fixture.h"

#include "core/media/lesson_cache.h"
#include "core/media/qt_player_backend.h"
#include "core/network/local/cache/cache_helper.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QDir>
#include <QTest>

namespace {

// Generous: the sanitizer build on a busy machine takes seconds to start a video.
constexpr int kWaitMs = 15000;

}  // namespace

bool LessonVideoFixture::mediaAvailable() {
    return QtPlayerBackend().isAvailable();
}

LessonVideoFixture::LessonVideoFixture(const QString& dataFile)
    : m_fake(std::make_unique<FakeService>(FakeService::Certificate::Trusted, dataFile)) {
    // Each test fetches its lesson afresh: what an earlier one cached would hide the network.
    QDir(LessonCache::defaultFolder()).removeRecursively();
    TestState::startClient(m_fake->baseUrl(), TestState::json("{'lang':'ar'}"));
    QString token = m_fake->service().issueToken(FakeService::kUsername);
    awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
}

LessonVideoFixture::~LessonVideoFixture() {
    m_screen.reset();
    TestState::reset();
    m_fake.reset();
}

void LessonVideoFixture::serveVideoAt(const QString& path) {
    m_fake->service().script(
        QStringLiteral("materials/lesson/video"),
        FakeService::answer(
            200, QStringLiteral("{\"data\":{\"id\":1,\"path\":\"%1\"}}").arg(path).toUtf8()));
}

bool LessonVideoFixture::open(QSize window) {
    LessonModel lesson;
    lesson.id = kLessonId;
    lesson.name = kLessonName;
    m_screen = std::make_unique<WindowsVideoScreen>(lesson);
    m_screen->resize(window);
    m_screen->show();
    if (!QTest::qWaitForWindowExposed(m_screen.get()) ||
        !test_support::waitUntil([this] { return m_screen->playerPanel() != nullptr; }, kWaitMs)) {
        return false;
    }
    m_panel = m_screen->playerPanel();
    m_player = m_panel->playback()->backend();
    return true;
}

bool LessonVideoFixture::openPlaying(QSize window) {
    return open(window) &&
           test_support::waitUntil(
               [this] {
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
