#pragma once

#include "core/media/lesson_playback.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "support/fake_service.h"

#include <QPointer>
#include <QSize>
#include <memory>
#include "core/media/player_backend.h"

// A signed-in client talking to the in-process fake service, and the video screen of lesson 1001
// ("مقدمة في المعادلات"), whose video is the committed demo file played through the real media
// stack. Made in a test's init() and dropped in its cleanup().
class LessonVideoFixture {
public:
    static inline const QString kLessonName = QStringLiteral("مقدمة في المعادلات");
    static constexpr qint64 kLessonId = 1001;

    // Whether this machine can play media at all; the reason goes to QSKIP when it cannot.
    static bool mediaAvailable();
    // Writes a lesson of noise, 320×240 at 25 pictures a second and about `bitsPerSecond`, to
    // `file`, for tests that need a longer lesson than the demo's; false when this GStreamer
    // cannot.
    static bool encodeLesson(const QString& file, int seconds, int bitsPerSecond = 4000000);

    // The demo catalogue and video, or the catalogue in `dataFile` with its own storage folder.
    explicit LessonVideoFixture(const QString& dataFile = QStringLiteral(ORVANE_DEMO_DATA_FILE));
    ~LessonVideoFixture();
    LessonVideoFixture(const LessonVideoFixture&) = delete;
    LessonVideoFixture& operator=(const LessonVideoFixture&) = delete;

    FakeService& fake() { return *m_fake; }
    // Serves the lesson's video record with this address instead of the demo video's.
    void serveVideoAt(const QString& path);

    // Opens the screen in a window of that size and waits for the player panel; false on time-out.
    bool open(QSize window);
    // open(), then waits until the video is playing and its position has moved.
    bool openPlaying(QSize window);
    // Destroys the screen, as closing the window does.
    void close();

    WindowsVideoScreen* screen() const { return m_screen.get(); }
    MyScreen* panel() const { return m_panel; }
    const PlayerBackend* player() const { return m_player; }

private:
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<WindowsVideoScreen> m_screen;
    QPointer<MyScreen> m_panel;
    QPointer<const PlayerBackend> m_player;
};
