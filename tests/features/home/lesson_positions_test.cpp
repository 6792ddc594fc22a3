/*
 * Exercises LessonPositions, the per-student store of playback positions kept in a file inside
 * UserDataFolder::current(), along with the ResumeOffer rule and chip text built on it. The
 * signed-in student is whatever id is saved in the cache store, so switching ids switches folders
 * and files, and forSignedInStudent returns no store when no id is saved. Writes are deferred:
 * keep and forget mark the store pending, and the file is written by flush or when the store is
 * destroyed. Reading a file drops each entry not in the expected form and keeps the rest.
 */
#include "features/home/data/repo/lesson_positions.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/cache/user_data_folder.h"
#include "features/home/data/repo/sign_out_cleanup.h"
#include "features/home/presentation/controllers/resume_offer.h"
#include "support/await_task.h"
#include "support/test_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#define QJ(text) TestState::json(text)

// The kept positions in the real data folder: what survives a restart, whose they are, what
// signing out leaves, and the rule that decides whether one is offered.
class LessonPositionsTest : public QObject {
    Q_OBJECT

private:
    static void signIn(qint64 id) {
        // The id is stored as a JSON number; the data folder, and so path(), follows from it, as
        // the different paths for ids 7 and 8 show.
        awaitTask(CacheHelper::save(QStringLiteral("id"), boost::json::value(id)));
    }
    static QString path() { return UserDataFolder::current() + "/" + LessonPositions::kFileName; }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        TestState::startLocal(QJ("{'lang':'ar'}"));
        // forIdentity is used only to find the parent folder that holds every student's folder;
        // removing that folder means no positions from an earlier test or run are read back.
        QDir(QFileInfo(UserDataFolder::forIdentity(QStringLiteral("x"))).path())
            .removeRecursively();
    }
    void cleanup() { TestState::reset(); }

    void positionsSurviveARestartAndAreWrittenPrivately() {
        signIn(7);
        {
            auto store = LessonPositions::forSignedInStudent();
            QVERIFY(store);
            store->keep(QStringLiteral("1001"), 460000, 600000);
            store->keep(QStringLiteral("1002"), 12000, 20000);
            // The second keep for 1001 replaces the first, so the reread below must find 461000,
            // not 460000.
            store->keep(QStringLiteral("1001"), 461000, 600000);
            // Not written on every move: it waits for the next write (or the store's end).
            QVERIFY(store->hasPending());
            QVERIFY(!QFile::exists(path()));
        }
        QVERIFY(QFile::exists(path()));
        // Read and written by the student's own account only (the user bits of the mode, no
        // others).
        QCOMPARE(int(QFile::permissions(path()) & 0x0777),
                 int(QFileDevice::ReadUser | QFileDevice::WriteUser));

        // A new store on the same folder, as at the next start.
        LessonPositions again(UserDataFolder::current());
        QCOMPARE(again.kept(QStringLiteral("1001"))->positionMs, 461000);
        QCOMPARE(again.kept(QStringLiteral("1001"))->durationMs, 600000);
        QCOMPARE(again.kept(QStringLiteral("1002"))->positionMs, 12000);
        QVERIFY(!again.kept(QStringLiteral("1003")));

        // A lesson played to its end keeps nothing.
        again.forget(QStringLiteral("1002"));
        // forget only marks the store pending; flush writes the removal and returns true when the
        // write succeeds.
        QVERIFY(again.flush());
        QVERIFY(!LessonPositions(UserDataFolder::current()).kept(QStringLiteral("1002")));
    }

    void positionsArePerStudentAndGoAtSignOut() {
        signIn(7);
        auto first = LessonPositions::forSignedInStudent();
        first->keep(QStringLiteral("1001"), 30000, 60000);
        QVERIFY(first->flush());
        const QString firstFile = path();

        signIn(8);
        QVERIFY(path() != firstFile);
        auto second = LessonPositions::forSignedInStudent();
        // Student 8's file is separate, so the 1001 kept for student 7 is not seen here, and
        // student 8's 45000 does not overwrite it.
        QVERIFY(!second->kept(QStringLiteral("1001")));
        second->keep(QStringLiteral("1001"), 45000, 60000);
        QVERIFY(second->flush());

        signIn(7);
        QCOMPARE(LessonPositions::forSignedInStudent()->kept(QStringLiteral("1001"))->positionMs,
                 30000);

        // Signing out removes the student's folder, positions included; a store still open for
        // that student does not write them back afterwards.
        first->keep(QStringLiteral("1001"), 40000, 60000);
        // first still holds a pending 40000 for 1001; once the folder is removed and the id
        // cleared, its flush must fail and must not recreate the folder.
        QVERIFY(SignOutCleanup::removeLocalData());
        QVERIFY(!QFile::exists(firstFile));
        awaitTask(CacheHelper::sharedPreferences()->remove(QStringLiteral("id")));
        QVERIFY(!LessonPositions::forSignedInStudent());
        QVERIFY(!first->flush());
        QVERIFY(!QFileInfo::exists(QFileInfo(firstFile).path()));
    }

    void aFileNotInTheStoresFormIsDroppedEntryByEntry_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("not JSON") << QByteArray("{lessons") << QStringList();
        QTest::newRow("an array") << QByteArray("[1,2]") << QStringList();
        // Only entry 1 fits: 2 has a string position, 3 a negative one, 4 a zero duration, 5 is an
        // array and 6 has a fractional position. A file that is not JSON, or is not an object,
        // yields no entries.
        QTest::newRow("bad entries")
            << QByteArray(R"({"lessons":{"1":{"position_ms":5000,"duration_ms":9000},)"
                          R"("2":{"position_ms":"5000","duration_ms":9000},)"
                          R"("3":{"position_ms":-1,"duration_ms":9000},)"
                          R"("4":{"position_ms":5000,"duration_ms":0},)"
                          R"("5":[],"6":{"position_ms":5000.5,"duration_ms":9000}}})")
            << QStringList{QStringLiteral("1")};
    }
    void aFileNotInTheStoresFormIsDroppedEntryByEntry() {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, kept);
        signIn(7);
        QVERIFY(QDir().mkpath(UserDataFolder::current()));
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        LessonPositions store(UserDataFolder::current());
        for (const char* id : {"1", "2", "3", "4", "5", "6"}) {
            QCOMPARE(store.kept(QString::fromLatin1(id)).has_value(),
                     kept.contains(QString::fromLatin1(id)));
        }
        // The next change writes a sound file over it.
        store.keep(QStringLiteral("9"), 1000, 2000);
        // This flush replaces the unreadable file with one that a new store reads back.
        QVERIFY(store.flush());
        QCOMPARE(LessonPositions(UserDataFolder::current()).kept(QStringLiteral("9"))->positionMs,
                 1000);
    }

    // From 10 s to 95 % of the lesson, both included.
    void theOfferRuleAndItsEdges_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("offered");
        QTest::newRow("7:40 of 10:00") << qint64(460000) << qint64(600000) << true;
        QTest::newRow("0:05") << qint64(5000) << qint64(600000) << false;
        QTest::newRow("just under 10 s") << qint64(9999) << qint64(600000) << false;
        QTest::newRow("10 s exactly") << qint64(10000) << qint64(600000) << true;
        // 95 % of 600000 is 570000, so that value is offered and 570001 is not; both bounds are
        // inclusive.
        QTest::newRow("95 % exactly") << qint64(570000) << qint64(600000) << true;
        QTest::newRow("just over 95 %") << qint64(570001) << qint64(600000) << false;
        QTest::newRow("98 %") << qint64(588000) << qint64(600000) << false;
        QTest::newRow("12 s of 20 s") << qint64(12000) << qint64(20000) << true;
        // 95 % of 20000 is 19000, so 19600 is past the end bound.
        QTest::newRow("19.6 s of 20 s") << qint64(19600) << qint64(20000) << false;
        // For a 10000 ms lesson the end bound is 9500, below the 10 s start bound, so no position
        // can be offered; a zero duration is never offered either.
        QTest::newRow("10 s of a 10 s lesson") << qint64(10000) << qint64(10000) << false;
        QTest::newRow("length unknown") << qint64(12000) << qint64(0) << false;
    }
    void theOfferRuleAndItsEdges() {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, offered);
        QCOMPARE(ResumeOffer::isWorthOffering(position, duration), offered);
    }

    // The clock as the player shows it, kept left to right inside an Arabic sentence.
    void theChipsTextInBothLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("text");
        // U+2066 and U+2069 are the Unicode left-to-right isolate and pop directional isolate; the
        // expected text wraps only the clock in them, in both languages.
        const QString lri(QChar(0x2066));
        const QString pdi(QChar(0x2069));
        QTest::newRow("en 7:40") << "en_US" << qint64(460000)
                                 << QStringLiteral("Continue from ") + lri + "7:40" + pdi;
        // 460999 ms still shows 7:40, so the clock truncates to whole seconds rather than rounding
        // up.
        QTest::newRow("ar 7:40") << "ar_EG" << qint64(460999)
                                 << QString::fromUtf8("المتابعة من ") + lri + "7:40" + pdi;
        // 3723000 ms is 3723 s, that is one hour, two minutes and three seconds; past an hour the
        // hours field appears and the minutes take two digits.
        QTest::newRow("en 1:02:03") << "en_US" << qint64(3723000)
                                    << QStringLiteral("Continue from ") + lri + "1:02:03" + pdi;
    }
    void theChipsTextInBothLanguages() {
        QFETCH(QString, locale);
        QFETCH(qint64, position);
        QFETCH(QString, text);
        // Restarts local state with only a locale setting, so textFor takes its sentence from that
        // locale.
        TestState::startLocal(QStringLiteral("{\"locale\":\"%1\"}").arg(locale).toUtf8());
        QCOMPARE(ResumeOffer::textFor(position), text);
    }
};

QTEST_MAIN(LessonPositionsTest)
#include "lesson_positions_test.moc"
