/*
 * Checks `SpokenDuration`: a count of milliseconds turned into spoken words in the display
 * language, and the plural form chosen for each count. Each row writes its own settings through
 * `TestState::startLocal`, and `cleanup` resets the state after each one. A log capture also makes
 * sure that no form without a number is fed a number.
 */
#include "core/helper/spoken_duration.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QTest>

#define QJ(text) TestState::json(text)

// Times in words as a screen reader speaks them, in each display language, with the plural form
// each count takes.
class SpokenDurationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    // Reset after each row, since every row starts the store with its own settings.
    void cleanup() { TestState::reset(); }

    void speaksEachPartWithItsPluralForm_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("spoken");
        const QByteArray english = QJ("{'locale':'en_US'}");
        const QByteArray arabic = QJ("{'locale':'ar_EG'}");
        QTest::newRow("en nothing") << english << qint64(0) << "0 seconds";
        // Milliseconds are cut down to whole seconds, so 999 ms is "0 seconds" and 125,400 ms is 2
        // min 5.4 s, spoken as "2 minutes 5 seconds".
        QTest::newRow("en below a second") << english << qint64(999) << "0 seconds";
        QTest::newRow("en one second") << english << qint64(1000) << "1 second";
        QTest::newRow("en a minute, no seconds") << english << qint64(60'000) << "1 minute";
        QTest::newRow("en minutes and seconds")
            << english << qint64(125'400) << "2 minutes 5 seconds";
        QTest::newRow("en every part")
            << english << qint64(3'661'000) << "1 hour 1 minute 1 second";
        QTest::newRow("en hours and seconds")
            << english << qint64(7'203'000) << "2 hours 3 seconds";
        QTest::newRow("en negative") << english << qint64(-5000) << "0 seconds";
        QTest::newRow("ar nothing") << arabic << qint64(0) << "0 ثانية";
        QTest::newRow("ar one") << arabic << qint64(1000) << "ثانية واحدة";
        QTest::newRow("ar two") << arabic << qint64(2000) << "ثانيتان";
        QTest::newRow("ar few") << arabic << qint64(6000) << "6 ثوانٍ";
        QTest::newRow("ar many") << arabic << qint64(45'000) << "45 ثانية";
        // In Arabic the parts are joined with the conjunction fixed to the next word, and each
        // part takes the plural form of its own count.
        QTest::newRow("ar minutes and seconds") << arabic << qint64(125'000) << "دقيقتان و5 ثوانٍ";
        // 3 h + 11 min + 1 s traces to "few" for 3, "many" for 11 and "one" for 1.
        QTest::newRow("ar every part") << arabic << qint64(3 * 3'600'000 + 11 * 60'000 + 1000)
                                       << "3 ساعات و11 دقيقة وثانية واحدة";
    }
    void speaksEachPartWithItsPluralForm() {
        QFETCH(QByteArray, settings);
        QFETCH(qint64, ms);
        QFETCH(QString, spoken);
        TestState::startLocal(settings);
        LogCapture log;
        QCOMPARE(SpokenDuration::text(ms), spoken);
        // A form that names its count in words takes no number, and says nothing about it.
        QVERIFY2(!log.mentions(QStringLiteral("QString::arg")), qPrintable(log.lines().join('\n')));
    }

    // Arabic's six forms follow the last two digits beyond 100.
    void arabicFormsFollowTheLastTwoDigits_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("form");
        const QList<std::pair<qint64, const char*>> cases{
            {0, "zero"},    {1, "one"},   {2, "two"},    {3, "few"},
            {10, "few"},    {11, "many"}, {99, "many"},  {100, "other"},
            {102, "other"}, {103, "few"}, {111, "many"}, {1000, "other"}};
        for (const auto& [count, form] : cases) {
            // Each row is named by its count, so a failing row shows the number.
            QTest::addRow("%lld", static_cast<long long>(count))
                << count << QString::fromLatin1(form);
        }
    }
    void arabicFormsFollowTheLastTwoDigits() {
        QFETCH(qint64, count);
        QFETCH(QString, form);
        QCOMPARE(SpokenDuration::pluralForm(QStringLiteral("ar"), count), form);
        // English has just two forms: "one" for exactly 1 and "other" for every other count, 0
        // included.
        QCOMPARE(SpokenDuration::pluralForm(QStringLiteral("en"), count),
                 count == 1 ? QStringLiteral("one") : QStringLiteral("other"));
    }
};

QTEST_GUILESS_MAIN(SpokenDurationTest)
#include "spoken_duration_test.moc"
