/*
 * Drives the player's media-control interface over D-Bus from a second session-bus connection, as
 * an outside controller would, while a lesson video plays in this same process. Each test opens
 * the screen through the fixture, then calls methods or reads and writes properties through the
 * Properties interface with call, get and setPlayerProperty. It then compares the answers with the
 * player's and the playback panel's own state. PropertiesChanged and Seeked signals from the
 * player's path are appended to m_changes and m_seeks; init empties both, and some tests clear
 * m_changes again just before the step whose signals they count.
 */
#include "core/media/mpris_service.h"
#include "core/style/app_size.h"
#include "support/lesson_video_fixture.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTest>

namespace {

// Bus name that nameOwned checks and that every call is addressed to.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.orvane");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

// The desktop's media controls, as a media widget or the media-keys daemon sees them: a client of
// its own on a private session bus, talking to the lesson being played by the real player.
class MediaControlsTest : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Only the Player interface's changes are kept, and the invalidated list is dropped, so
    // announced and announcements see only properties sent with a value.
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface == kPlayer) {
            m_changes << changed;
        }
    }
    // Positions arrive in microseconds, which is why the tests compare them with milliseconds
    // times 1000.
    void seeked(qlonglong position) { m_seeks << position; }

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
        // The case fails here, rather than skipping, when no session bus is reachable.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run under a private session bus (tests/support/run_test.sh bus)");
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend: GStreamer and Qt's GStreamer plugin are not installed here.");
        }
        // m_client is made when the test object is built, before any test opens the player.
        QVERIFY(m_client.isConnected());
        // An empty service name matches the signal from any sender on that path, so the
        // subscription can exist before the player owns its name.
        QVERIFY(m_client.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"),
                                 this, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(m_client.connect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), this,
                                 SLOT(seeked(qlonglong))));
    }
    void init() {
        // A fresh fixture per test; the screen is not opened yet, so a test can first check that
        // the name is free.
        m_video = std::make_unique<LessonVideoFixture>();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        m_changes.clear();
        m_seeks.clear();
    }
    void cleanup() { m_video.reset(); }

    // The name must be owned only between open and close.
    void theNameIsOwnedWhileTheScreenIsOpen() {
        QVERIFY(!nameOwned());
        QVERIFY(m_video->open(QSize(1280, 720)));
        QVERIFY(nameOwned());
        QCOMPARE(
            get(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
            QStringLiteral("Orvane"));
        QCOMPARE(get(kPlayer, QStringLiteral("CanGoNext")).toBool(), false);
        QCOMPARE(get(kPlayer, QStringLiteral("CanGoPrevious")).toBool(), false);
        QCOMPARE(get(kPlayer, QStringLiteral("MinimumRate")).toDouble(), 0.5);
        QCOMPARE(get(kPlayer, QStringLiteral("MaximumRate")).toDouble(), 2.0);
        m_video->close();
        QVERIFY(!nameOwned());
    }

    void playPauseTogglesAndEveryChangeIsAnnounced() {
        QVERIFY(m_video->openPlaying(QSize(1280, 720)));
        const PlayerBackend* player = m_video->player();
        QCOMPARE(get(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Playing"));

        // Cleared so the count below sees only what this PlayPause causes.
        m_changes.clear();
        QVERIFY(callPlayer(QStringLiteral("PlayPause")));
        QTRY_COMPARE(player->state(), PlayerBackend::State::Paused);
        QCOMPARE(get(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));
        QTRY_VERIFY(announced(QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")));
        // One change, one signal.
        QTest::qWait(300);
        QCOMPARE(announcements(QStringLiteral("PlaybackStatus")), 1);

        QVERIFY(callPlayer(QStringLiteral("PlayPause")));
        QTRY_COMPARE(player->state(), PlayerBackend::State::Playing);
        QTRY_VERIFY(announced(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")));

        QVERIFY(callPlayer(QStringLiteral("Pause")));
        QTRY_COMPARE(player->state(), PlayerBackend::State::Paused);
        QVERIFY(callPlayer(QStringLiteral("Play")));
        QTRY_COMPARE(player->state(), PlayerBackend::State::Playing);

        // A rate from outside the speed menu becomes the nearest one it offers.
        QVERIFY(setPlayerProperty(QStringLiteral("Rate"), 1.4));
        // 1.4 is asked for; the player, the signal and a fresh Get must all report 1.5, never 1.4.
        QTRY_COMPARE(player->rate(), 1.5);
        QTRY_VERIFY(announced(QStringLiteral("Rate"), 1.5));
        QCOMPARE(get(kPlayer, QStringLiteral("Rate")).toDouble(), 1.5);
    }

    void metadataNamesTheLessonAndSetPositionSeeks() {
        QVERIFY(m_video->openPlaying(QSize(1280, 720)));
        const PlayerBackend* player = m_video->player();
        // Paused at once, so that only seeks move the position, however slow the machine.
        m_video->panel()->playback()->pause();
        QTRY_COMPARE(player->state(), PlayerBackend::State::Paused);
        // A duration over 5000 ms keeps every target and target plus offset below inside the
        // video: 4500 - 3000 = 1500, 1000 + 3000 = 4000.
        QTRY_VERIFY(player->duration() > 5000);
        const QVariantMap metadata =
            qdbus_cast<QVariantMap>(get(kPlayer, QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(),
                 LessonVideoFixture::kLessonName);
        // The length is in microseconds, the player's duration in milliseconds.
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(),
                 player->duration() * 1000);
        const auto track =
            qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid")));
        // SetPosition must name this exact track path to be obeyed.
        QCOMPARE(track.path(), QStringLiteral("/app/orvane/Orvane/track/1001"));
        QTRY_VERIFY(get(kPlayer, QStringLiteral("CanSeek")).toBool());

        // Somewhere at least 2 s away from where it stopped.
        const qint64 paused = player->position();
        // For example, paused at 800 ms gives 4500; paused at 3200 ms gives 1000.
        const qint64 target = paused < 3000 ? 4500 : 1000;
        // Another item's position is not this one's.
        QVERIFY(callPlayer(QStringLiteral("SetPosition"),
                           {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/other"))),
                            qlonglong(target * 1000)}));
        // After 200 ms the position must still be where it stopped: a call naming another track is
        // ignored.
        QTest::qWait(200);
        QCOMPARE(player->position(), paused);

        QVERIFY(callPlayer(QStringLiteral("SetPosition"),
                           {QVariant::fromValue(track), qlonglong(target * 1000)}));
        QTRY_VERIFY(qAbs(player->position() - target) < 300);
        // Exactly one Seeked signal, carrying the target in microseconds.
        QTRY_COMPARE(m_seeks, QList<qlonglong>{target * 1000});
        // 300'000 µs is the same 300 ms tolerance used for the player's own position.
        QVERIFY(qAbs(get(kPlayer, QStringLiteral("Position")).toLongLong() - target * 1000) <
                300'000);

        // Seek moves by an offset, back or forth.
        const qint64 offset = target > 3000 ? -3000 : 3000;
        // With target 4500 the offset is -3000 and the position should end near 1500.
        QVERIFY(callPlayer(QStringLiteral("Seek"), {qlonglong(offset * 1000)}));
        QTRY_VERIFY(qAbs(player->position() - (target + offset)) < 300);
    }

    // Media controls show the volume heard: 0 while muted. Setting a volume unmutes; setting 0
    // mutes and keeps the level for unmuting.
    void volumeFollowsMute() {
        QVERIFY(m_video->openPlaying(QSize(1280, 720)));
        LessonPlayback* audio = m_video->panel()->playback();
        audio->setVolume(0.5F);
        // Read at once, with no retry: the property already holds the new level.
        QCOMPARE(get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.5);

        m_changes.clear();
        // The M key mutes through the screen itself, not over the bus.
        QTest::keyClick(m_video->screen(), Qt::Key_M);
        QVERIFY(audio->isMuted());
        QCOMPARE(get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.0);
        QTRY_VERIFY(announced(QStringLiteral("Volume"), 0.0));
        QTest::qWait(300);
        QCOMPARE(announcements(QStringLiteral("Volume")), 1);

        m_changes.clear();
        QVERIFY(setPlayerProperty(QStringLiteral("Volume"), 0.25));
        QTRY_VERIFY(!audio->isMuted());
        // The level set from the bus is taken exactly, not only the unmute.
        QCOMPARE(audio->volume(), 0.25F);
        QCOMPARE(get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.25);
        QTRY_VERIFY(announced(QStringLiteral("Volume"), 0.25));
        // The level and the mute both moved: still one signal.
        QTest::qWait(300);
        QCOMPARE(announcements(QStringLiteral("Volume")), 1);

        // Changing the volume while heard does not touch the mute.
        QVERIFY(setPlayerProperty(QStringLiteral("Volume"), 0.75));
        QTRY_COMPARE(audio->volume(), 0.75F);
        QVERIFY(!audio->isMuted());

        m_changes.clear();
        QVERIFY(setPlayerProperty(QStringLiteral("Volume"), 0.0));
        QTRY_VERIFY(audio->isMuted());
        // Muting by setting 0 keeps the earlier 0.75 level while the bus reports 0.
        QCOMPARE(audio->volume(), 0.75F);
        QCOMPARE(get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.0);
        QTRY_VERIFY(announced(QStringLiteral("Volume"), 0.0));
        // Unmuted from the player, the level comes back, to the controls as well.
        QTest::keyClick(m_video->screen(), Qt::Key_M);
        QVERIFY(!audio->isMuted());
        // Unmuting brings back 0.75 on the bus, not 0.
        QCOMPARE(get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.75);
    }

    void raiseBringsAMinimisedWindowBack() {
        QVERIFY(m_video->openPlaying(QSize(1280, 720)));
        m_video->screen()->showMinimized();
        QTRY_VERIFY(m_video->screen()->isMinimized());
        // Raise belongs to the root interface, not the Player one.
        QVERIFY(callRoot(QStringLiteral("Raise")));
        QTRY_VERIFY(!m_video->screen()->isMinimized());
        QVERIFY(m_video->screen()->isVisible());
    }

private:
    // Asked of the bus daemon directly, so the answer does not depend on this thread's event loop.
    bool nameOwned() const { return m_client.interface()->isServiceRegistered(kName).value(); }

    // Calls and waits for the answer while the program's event loop runs (the player is served
    // from this same thread).
    QDBusMessage call(const QString& interface, const QString& method,
                      const QList<QVariant>& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, interface, method);
        message.setArguments(args);
        // The D-Bus call times out after 5000 ms, one second before the wait below gives up, so an
        // unanswered call normally ends as an error reply.
        QDBusPendingCall pending = m_client.asyncCall(message, 5000);
        if (!test_support::waitUntil([&] { return pending.isFinished(); }, 6000)) {
            // A default message is not a ReplyMessage, so callers treat a wait that ran out as
            // failure.
            return {};
        }
        return pending.reply();
    }
    bool callPlayer(const QString& method, const QList<QVariant>& args = {}) {
        // Only a method return counts; an error reply fails the check.
        return call(kPlayer, method, args).type() == QDBusMessage::ReplyMessage;
    }
    bool callRoot(const QString& method) {
        return call(QStringLiteral("org.mpris.MediaPlayer2"), method).type() ==
               QDBusMessage::ReplyMessage;
    }
    QVariant get(const QString& interface, const QString& name) {
        // Get takes the interface and property name; the value comes back as a D-Bus variant in
        // the first argument.
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        // The variant is unwrapped, so callers get the bare value or an invalid QVariant on
        // failure.
        return qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }
    bool setPlayerProperty(const QString& name, const QVariant& value) {
        // Set needs the value wrapped in a QDBusVariant so it is sent as a D-Bus variant.
        return call(kProperties, QStringLiteral("Set"),
                    {kPlayer, name, QVariant::fromValue(QDBusVariant(value))})
                   .type() == QDBusMessage::ReplyMessage;
    }
    // How many signals named the property.
    int announcements(const QString& name) const {
        int count = 0;
        for (const QVariantMap& changed : m_changes) {
            // Counts signals, not values: one signal naming the property counts once.
            count += changed.contains(name) ? 1 : 0;
        }
        return count;
    }
    bool announced(const QString& name, const QVariant& value) const {
        for (const QVariantMap& changed : m_changes) {
            // Any one signal with that property and an equal value is enough.
            if (changed.contains(name) && changed.value(name) == value) {
                return true;
            }
        }
        return false;
    }

    // A connection of its own, with its own unique name on the bus, so calls reach the player as
    // from another client.
    QDBusConnection m_client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mediaControls"));
    std::unique_ptr<LessonVideoFixture> m_video;
    QList<QVariantMap> m_changes;
    QList<qlonglong> m_seeks;
};

QTEST_MAIN(MediaControlsTest)
#include "media_controls_test.moc"
