/*
 * Runs CacheHelper's settings store with no keychain and checks its rules. It covers the defaults
 * on a first start, values of any kind kept on load, which JSON values save accepts, and get
 * seeing a save at once. It also covers how map stores a user, remove and removeAll, the token
 * kept out of the settings file, and init refusing a file it cannot read. The helpers wait on the
 * store's coroutines with awaitTask. resetForTests followed by init re-reads the file the way a
 * new start would.
 */
#include "core/network/local/cache/cache_helper.h"
#include "core/helper/json_text.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/test_state.h"

// JSON written with single quotes, so that tests read without escapes.
#define QJ(text) TestState::json(text)

#include <qcoro/qcorotask.h>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <boost/json/parse.hpp>

using boost::json::value;

// The store without a keychain service (no D-Bus session): the token lives in memory only.
class CacheHelperTest : public QObject {
    Q_OBJECT

private:
    static void initStore() { awaitTask(CacheHelper::init()); }
    static bool save(const QString& key, value v) {
        return awaitTask(CacheHelper::save(key, std::move(v)));
    }
    // Throws if the file is not a JSON object.
    static boost::json::object fileObject() {
        return boost::json::parse(TestState::readSettingsFile().toStdString()).as_object();
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() { TestState::reset(); }
    void cleanupTestCase() { TestState::reset(); }

    // Only theme and first_use exist, both in memory and in the file.
    void firstStartGivesExactlyTheTwoDefaults() {
        initStore();
        QCOMPARE(CacheHelper::get(QStringLiteral("theme")), SettingValue(QStringLiteral("light")));
        QCOMPARE(CacheHelper::get(QStringLiteral("first_use")), SettingValue(true));
        QCOMPARE(CacheHelper::sharedPreferences()->keys().size(), 2);
        const auto file = fileObject();
        QCOMPARE(file.size(), 2u);
        QCOMPARE(file.at("theme").as_string(), "light");
        QCOMPARE(file.at("first_use").as_bool(), true);
        // The settings file must have no read or write bits for group or others.
        const auto mode = QFileInfo(TestState::settingsFile()).permissions();
        QCOMPARE(mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                         QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    // Values whose kind differs from the defaults' kinds are kept as stored, not replaced by
    // defaults.
    void initKeepsStoredValuesOfAnyKind() {
        TestState::writeSettingsFile(QJ("{'theme':'dark','first_use':false}"));
        initStore();
        QCOMPARE(CacheHelper::get(QStringLiteral("theme")), SettingValue(QStringLiteral("dark")));
        QCOMPARE(CacheHelper::get(QStringLiteral("first_use")), SettingValue(false));

        // Resets between the two files, so the second init starts with no values in memory.
        TestState::reset();
        TestState::writeSettingsFile(QJ("{'theme':3,'first_use':'no'}"));
        initStore();
        QCOMPARE(CacheHelper::get(QStringLiteral("theme")), SettingValue(qint64(3)));
        QCOMPARE(CacheHelper::get(QStringLiteral("first_use")), SettingValue(QStringLiteral("no")));
    }

    // Rejected rows expect the earlier value "before" to remain unchanged.
    void saveChoosesTheKindOrRefuses_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<SettingValue>("stored");
        QTest::newRow("text") << QJ("'abc'") << true << SettingValue(QStringLiteral("abc"));
        QTest::newRow("empty text") << QJ("''") << true << SettingValue(QString());
        QTest::newRow("integer") << QByteArray("42") << true << SettingValue(qint64(42));
        QTest::newRow("negative integer") << QByteArray("-7") << true << SettingValue(qint64(-7));
        QTest::newRow("boolean") << QByteArray("true") << true << SettingValue(true);
        QTest::newRow("real") << QByteArray("2.5") << true << SettingValue(2.5);
        // The real's full text must survive the trip through the file without rounding.
        QTest::newRow("real whose text is long")
            << QByteArray("474.59380568556355") << true << SettingValue(474.59380568556355);
        // A real with a zero fraction stays a real and is not stored as an integer.
        QTest::newRow("real with zero fraction") << QByteArray("7.0") << true << SettingValue(7.0);
        QTest::newRow("null") << QByteArray("null") << false
                              << SettingValue(QStringLiteral("before"));
        QTest::newRow("list") << QByteArray("[1,2]") << false
                              << SettingValue(QStringLiteral("before"));
        QTest::newRow("map") << QJ("{'a':1}") << false << SettingValue(QStringLiteral("before"));
        // The value does not fit in qint64, so it is refused rather than stored as a real.
        QTest::newRow("integer beyond 64 bits") << QByteArray("18446744073709551615") << false
                                                << SettingValue(QStringLiteral("before"));
    }
    void saveChoosesTheKindOrRefuses() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(SettingValue, stored);
        initStore();
        // Seeds the key, so a refused save can be seen leaving it as it was.
        QVERIFY(save(QStringLiteral("k"), value(QStringLiteral("before").toStdString())));
        QCOMPARE(save(QStringLiteral("k"), JsonText::parse(json.toStdString())), accepted);
        QCOMPARE(CacheHelper::get(QStringLiteral("k")), stored);

        // What memory holds is what the next start reads back, kind included.
        CacheHelper::resetForTests();
        awaitTask(CacheHelper::init());
        QCOMPARE(CacheHelper::get(QStringLiteral("k")), stored);
    }

    // The second save is never awaited, yet once the first write completes, the file holds "ar",
    // the latest value in memory.
    void getSeesASaveBeforeItsWriteCompletes() {
        initStore();
        auto pending = CacheHelper::save(QStringLiteral("lang"), QStringLiteral("en"));
        QCOMPARE(CacheHelper::get(QStringLiteral("lang")), SettingValue(QStringLiteral("en")));
        CacheHelper::save(QStringLiteral("lang"), QStringLiteral("ar"));
        QCOMPARE(CacheHelper::get(QStringLiteral("lang")), SettingValue(QStringLiteral("ar")));
        QVERIFY(awaitTask(std::move(pending)));
        QCOMPARE(fileObject().at("lang").as_string(), "ar");
    }

    void absentKeyGivesNothing() {
        initStore();
        QCOMPARE(CacheHelper::get(QStringLiteral("name")), std::optional<SettingValue>());
        QCOMPARE(CacheHelper::get(QStringLiteral("token")), std::optional<SettingValue>());
    }

    // Only the scalar fields are stored. The null, list and object fields are skipped, and map
    // still reports success.
    void mapStoresTheSupportedEntriesOfAUser() {
        initStore();
        const QByteArray text =
            QJ("{'name':'سارة أحمد','id':12,'status':true,'gender':null,"
               "'score':9.5,'tags':['a'],'extra':{'x':1}}");
        const auto user = boost::json::parse(text.toStdString()).as_object();
        QVERIFY(CacheHelper::map(user));
        QCOMPARE(CacheHelper::get(QStringLiteral("name")),
                 SettingValue(QStringLiteral("سارة أحمد")));
        QCOMPARE(CacheHelper::get(QStringLiteral("id")), SettingValue(qint64(12)));
        QCOMPARE(CacheHelper::get(QStringLiteral("status")), SettingValue(true));
        QCOMPARE(CacheHelper::get(QStringLiteral("score")), SettingValue(9.5));
        QVERIFY(!CacheHelper::get(QStringLiteral("gender")));
        QVERIFY(!CacheHelper::get(QStringLiteral("tags")));
        QVERIFY(!CacheHelper::get(QStringLiteral("extra")));
        // The file follows once the event loop turns.
        QTRY_VERIFY(fileObject().contains("status"));
        QCOMPARE(fileObject().at("id").as_int64(), 12);
    }

    // remove clears the token only; the name and the theme default remain.
    void removeTakesTheTokenAlone() {
        initStore();
        save(QStringLiteral("token"), value("secret-token"));
        save(QStringLiteral("name"), value("Sara"));
        QVERIFY(awaitTask(CacheHelper::remove()));
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        QCOMPARE(CacheHelper::get(QStringLiteral("name")), SettingValue(QStringLiteral("Sara")));
        QCOMPARE(CacheHelper::get(QStringLiteral("theme")), SettingValue(QStringLiteral("light")));
    }

    // removeAll also clears the defaults and keys loaded from the file, leaving an empty object on
    // disk.
    void removeAllEmptiesEverything() {
        TestState::writeSettingsFile(QJ("{'locale':'en_US','lastTimeAlerted':'x','lang':'en'}"));
        initStore();
        save(QStringLiteral("token"), value("secret-token"));
        QVERIFY(awaitTask(CacheHelper::removeAll()));
        QVERIFY(CacheHelper::sharedPreferences()->keys().isEmpty());
        QCOMPARE(fileObject().size(), 0u);
    }

    void tokenNeverReachesTheFile() {
        LogCapture log;
        initStore();
        QVERIFY(save(QStringLiteral("token"), value("tok-9f8e7d")));
        QCOMPARE(CacheHelper::get(QStringLiteral("token")),
                 SettingValue(QStringLiteral("tok-9f8e7d")));
        save(QStringLiteral("name"), value("Sara"));
        QVERIFY(!TestState::readSettingsFile().contains("tok-9f8e7d"));
        QVERIFY(!TestState::readSettingsFile().contains("token"));
        // Without a keychain the session goes to a file of its own, and the log says so once.
        QCOMPARE(log.lines().filter(QStringLiteral("the session is stored in a file")).size(), 1);
        QVERIFY(QFile::exists(CacheHelper::tokenFilePath()));
        QVERIFY(!log.mentions(QStringLiteral("tok-9f8e7d")));

        // After the reset, a fresh init finds no token.
        TestState::reset();
        initStore();
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
    }

    // A token key found in the settings file is never taken as the session, and the next write
    // removes it from the file.
    void tokenPlantedInTheFileIsIgnored() {
        TestState::writeSettingsFile(QJ("{'token':'planted','theme':'light'}"));
        initStore();
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        QTRY_VERIFY(!TestState::readSettingsFile().contains("planted"));
    }

    // Rows cover bad syntax, a top level that is not an object, and values of the null, list and
    // object kinds.
    void unreadableFileStopsInitAndStaysAsItWas_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{theme: light");
        QTest::newRow("truncated") << QByteArray(QJ("{'theme':'li"));
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("null value") << QByteArray(QJ("{'theme':null}"));
        QTest::newRow("list value") << QByteArray(QJ("{'theme':'light','x':[1]}"));
        QTest::newRow("object value") << QByteArray(QJ("{'x':{'y':1}}"));
    }
    // init must throw a runtime_error whose message names the settings file, and must leave the
    // file's bytes unchanged.
    void unreadableFileStopsInitAndStaysAsItWas() {
        QFETCH(QByteArray, content);
        TestState::writeSettingsFile(content);
        try {
            initStore();
            QFAIL("init accepted a broken settings file");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(TestState::settingsFile()),
                     error.what());
        }
        QCOMPARE(TestState::readSettingsFile(), content);
    }
};

QTEST_GUILESS_MAIN(CacheHelperTest)
#include "cache_helper_test.moc"
