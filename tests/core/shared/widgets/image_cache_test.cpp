/*
 * Checks that the picture widget and the course card picture cache both load network pictures
 * through ImageCache, against a FakeService made fresh for each test function. init starts the
 * fake and points the client at its base URL; cleanup clears the fake's scripts, lets the event
 * loop run, then destroys the fake and resets test state, in that order. Each test scripts the
 * fake's "storage" route with a ScriptedReply, then watches the widget's display, the card cache's
 * pictureReady signal, the fake's request log on kPicturePath, or its count of connections held
 * open.
 */
#include "core/shared/widgets/image_cache.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/image_widget.h"
#include "features/home/presentation/widgets/card_picture_cache.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Lets ScriptedReply values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Path of the one picture every test asks for; address() prefixes it with the fake's origin, and
// requestsTo(kPicturePath) counts the requests that reached it.
const QString kPicturePath = QStringLiteral("/storage/courses/geometry.png");

}  // namespace

// Both picture widgets fetch through ImageCache::fetch, from the fake service over TLS: bounded
// like the service's requests, capped in size, and aborted when the widget goes.
class ImageCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl());
    }
    void cleanup() {
        m_fake->service().clearScripts();
        // Gives queued network events 100 ms to be handled between clearing the scripts and
        // destroying the fake, so they are processed while the service still exists.
        QTest::qWait(100);
        m_fake.reset();
        TestState::reset();
    }

    void bothWidgetsShowOnlyAWholePicture_data() {
        QTest::addColumn<ScriptedReply>("script");
        QTest::addColumn<bool>("shown");
        QTest::newRow("served") << ScriptedReply() << true;
        QTest::newRow("not found") << FakeService::answer(404, "{}") << false;
        QTest::newRow("larger than the cap")
            << FakeService::answer(200, QByteArray(ImageCache::kMaxPictureBytes + 1, 'x'),
                                   "image/png")
            << false;
        // Headers arrive, then nothing more; the fetch has to end by its own bound and show the
        // error picture, not wait for a body.
        ScriptedReply silent;
        silent.stallAfterHeaders = true;
        QTest::newRow("silent after the headers") << silent << false;
    }
    void bothWidgetsShowOnlyAWholePicture() {
        QFETCH(ScriptedReply, script);
        QFETCH(bool, shown);
        // Sets DioHelper's bounds to 5 s and 300 ms for this run, so the stalled row ends inside
        // the 5000 ms waits below.
        DioHelper::setBoundsForTests(5s, 300ms);
        m_fake->service().script(QStringLiteral("storage"), script);

        ImageWidget widget(address(), 100, 80);
        QTRY_VERIFY_WITH_TIMEOUT(widget.display() != ImageWidget::Display::Placeholder, 5000);
        QCOMPARE(widget.display(),
                 shown ? ImageWidget::Display::Raster : ImageWidget::Display::ErrorPicture);

        // Not from the disk cache: the card's picture is fetched again.
        ImageCache::resetForTests();
        CardPictureCache cards;
        QSignalSpy ready(&cards, &CardPictureCache::pictureReady);
        paintCard(cards);
        // pictureReady fires once per fetch for every row, failures included, so the count is 1
        // whether or not the picture loaded.
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 5000);
        QCOMPARE(cards.isLoaded(address()), shown);
        // Two requests: one from the widget and one from the card after resetForTests, which shows
        // the card did not reuse the widget's result, even for the 404 and over-cap rows.
        QCOMPARE(m_fake->requestsTo(kPicturePath).size(), 2);
    }

    // Up to the cap a picture is whole; one byte more and there is none.
    void theCapIsTheLargestPictureTaken_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("kept");
        QTest::newRow("at the cap") << ImageCache::kMaxPictureBytes << ImageCache::kMaxPictureBytes;
        QTest::newRow("one byte over") << ImageCache::kMaxPictureBytes + 1 << qint64(0);
    }
    void theCapIsTheLargestPictureTaken() {
        QFETCH(qint64, size);
        QFETCH(qint64, kept);
        m_fake->service().script(QStringLiteral("storage"),
                                 FakeService::answer(200, QByteArray(size, 'x'), "image/png"));
        // A null owner and awaitTask, which blocks until the task ends; an over-cap body comes
        // back empty, not abandoned.
        const ImageCache::Fetched fetched = awaitTask(ImageCache::fetch(QUrl(address()), nullptr));
        QVERIFY(!fetched.abandoned);
        QCOMPARE(fetched.body.size(), kept);
    }

    // The service holds the picture; the widget that wanted it goes. The request is aborted (the
    // service sees its connection close) long before any bound, and nothing is said about it.
    void aPictureWhoseWidgetGoesIsAborted_data() {
        QTest::addColumn<bool>("card");
        QTest::newRow("picture widget") << false;
        QTest::newRow("course card pictures") << true;
    }
    void aPictureWhoseWidgetGoesIsAborted() {
        QFETCH(bool, card);
        LogCapture log;
        ScriptedReply held;
        held.neverAnswer = true;
        m_fake->service().script(QStringLiteral("storage"), held);

        // Held as a plain QObject so that either kind of owner is destroyed by the same reset.
        std::unique_ptr<QObject> owner;
        if (card) {
            auto cards = std::make_unique<CardPictureCache>();
            paintCard(*cards);
            owner = std::move(cards);
        } else {
            owner = std::make_unique<ImageWidget>(address(), 100, 80);
        }
        // Waits until the request has reached the fake and its connection is held open; destroying
        // the owner earlier would not test an abort.
        QTRY_COMPARE(m_fake->requestsTo(kPicturePath).size(), 1);
        QCOMPARE(m_fake->service().heldOpen(), 1);

        owner.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->service().heldOpen(), 0, 3000);
        // A 50 ms pause lets any late failure message reach the log capture before it is checked.
        QTest::qWait(50);
        QVERIFY(!log.mentions(QStringLiteral("Course picture not shown")));
    }

private:
    QString address() const { return m_fake->service().origin() + kPicturePath; }

    // Paints onto a 60x40 offscreen image; paint must return false because the picture is not
    // loaded yet, and this first paint is what starts the card's fetch.
    void paintCard(CardPictureCache& cards) {
        QImage surface(60, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&surface);
        QVERIFY(!cards.paint(painter, address(), QRectF(0, 0, 60, 40)));
    }

    std::unique_ptr<FakeService> m_fake;
};

QTEST_MAIN(ImageCacheTest)
#include "image_cache_test.moc"
