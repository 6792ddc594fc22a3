/*
 * Checks the video picture path end to end, from synthetic YUV frames built in memory to the RGB
 * pixels that come out. twoColourFrame writes a frame whose left half holds one colour and right
 * half another, in any of four plane layouts. The scaler tests convert such frames straight into a
 * small QImage: one row per layout and colour standard, plus checks of nearest-sample picking and
 * viewport cropping. The surface tests hand frames to the widget's QVideoSink, then read its
 * counters (framesReceived, picturesDrawn), its pictureRect and a grab, while PaintCounter counts
 * the widget's paint events.
 */
#include "features/home/presentation/widgets/video_surface.h"
#include "features/home/presentation/widgets/video_frame_scaler.h"
#include "support/paint_counter.h"

#include <QPaintEvent>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <array>

namespace {

using Yuv = std::array<int, 3>;

// A frame whose left half is one colour and right half another, laid out as `pixelFormat`
// lays out its planes.
QVideoFrame twoColourFrame(
    QSize size, QVideoFrameFormat::PixelFormat pixelFormat, Yuv left, Yuv right,
    QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT601,
    QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video) {
    // Colour space and range are set on the format so that the scaler reads the frame with the
    // matching matrix and level range.
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    // Picks the colour by luma column: for a width of 32, columns 0..15 take `left` and 16..31
    // take `right`.
    const auto colour = [&](int x) { return x < size.width() / 2 ? left : right; };
    // The luma plane has full resolution with one byte per pixel, and each row starts
    // bytesPerLine(0) apart, which may be more than the width.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(colour(x)[0]);
        }
    }
    // All four layouts are 4:2:0, so there is one chroma sample per 2x2 block: half the width and
    // half the rows. colour(x * 2) takes the block's left luma column, so chroma column 8 covers
    // luma 16 and 17 and gets the right colour.
    for (int y = 0; y < size.height() / 2; ++y) {
        for (int x = 0; x < size.width() / 2; ++x) {
            const Yuv c = colour(x * 2);
            switch (pixelFormat) {
                // I420 keeps U in plane 1 and V in plane 2.
                case QVideoFrameFormat::Format_YUV420P:
                    frame.bits(1)[y * frame.bytesPerLine(1) + x] = uchar(c[1]);
                    frame.bits(2)[y * frame.bytesPerLine(2) + x] = uchar(c[2]);
                    break;
                // YV12 holds the same two planes in the other order, so V is in plane 1.
                case QVideoFrameFormat::Format_YV12:
                    frame.bits(1)[y * frame.bytesPerLine(1) + x] = uchar(c[2]);
                    frame.bits(2)[y * frame.bytesPerLine(2) + x] = uchar(c[1]);
                    break;
                // NV12 has a single chroma plane with U and V interleaved, so sample x sits at
                // byte 2 * x, with U first.
                case QVideoFrameFormat::Format_NV12:
                    frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = uchar(c[1]);
                    frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = uchar(c[2]);
                    break;
                // Any other format is written as NV21, with V first in each pair; the tests pass
                // only these four layouts.
                default:  // NV21
                    frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = uchar(c[2]);
                    frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = uchar(c[1]);
                    break;
            }
        }
    }
    // Unmapped before returning so that the written bytes belong to the frame the scaler maps for
    // reading.
    frame.unmap();
    return frame;
}

// A tolerance of 3 per channel absorbs rounding in the YUV to RGB conversion.
bool near(QRgb actual, QRgb expected) {
    return qAbs(qRed(actual) - qRed(expected)) <= 3 &&
           qAbs(qGreen(actual) - qGreen(expected)) <= 3 &&
           qAbs(qBlue(actual) - qBlue(expected)) <= 3;
}

// Used only to make failure messages readable.
QString rgbText(QRgb rgb) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

// The RGB colours that each row's YUV triples in the data table are expected to decode to.
const QRgb kOrange = qRgb(230, 120, 20);
const QRgb kTeal = qRgb(20, 160, 200);

}  // namespace

class VideoSurfaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a layout, colour space, range and frame height with the YUV triples that must
    // decode to kOrange and kTeal. Height only matters for the unmarked rows.
    void theScalerReadsEachDecoderLayoutAndColourStandard_data() {
        QTest::addColumn<int>("pixelFormat");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("height");
        QTest::addColumn<Yuv>("orange");
        QTest::addColumn<Yuv>("teal");
        using F = QVideoFrameFormat;
        // BT.601 video-range triples, shared by the four layout rows and the unmarked SD row.
        const Yuv orange601{138, 68, 183};
        const Yuv teal601{121, 166, 64};
        // Swapped chroma planes or offsets turn orange blue-ish: every layout must read both.
        QTest::newRow("I420") << int(F::Format_YUV420P) << int(F::ColorSpace_BT601)
                              << int(F::ColorRange_Video) << 16 << orange601 << teal601;
        QTest::newRow("YV12") << int(F::Format_YV12) << int(F::ColorSpace_BT601)
                              << int(F::ColorRange_Video) << 16 << orange601 << teal601;
        QTest::newRow("NV12") << int(F::Format_NV12) << int(F::ColorSpace_BT601)
                              << int(F::ColorRange_Video) << 16 << orange601 << teal601;
        QTest::newRow("NV21") << int(F::Format_NV21) << int(F::ColorSpace_BT601)
                              << int(F::ColorRange_Video) << 16 << orange601 << teal601;
        // Full range uses other triples for the same RGB because its codes are not limited to the
        // video range.
        QTest::newRow("BT.601 full range")
            << int(F::Format_YUV420P) << int(F::ColorSpace_BT601) << int(F::ColorRange_Full) << 16
            << Yuv{141, 59, 191} << Yuv{123, 172, 55};
        QTest::newRow("BT.709") << int(F::Format_YUV420P) << int(F::ColorSpace_BT709)
                                << int(F::ColorRange_Video) << 16 << Yuv{133, 73, 180}
                                << Yuv{130, 160, 65};
        QTest::newRow("BT.709 full range")
            << int(F::Format_NV12) << int(F::ColorSpace_BT709) << int(F::ColorRange_Full) << 16
            << Yuv{136, 65, 188} << Yuv{133, 164, 56};
        QTest::newRow("BT.2020") << int(F::Format_YUV420P) << int(F::ColorSpace_BT2020)
                                 << int(F::ColorRange_Video) << 16 << Yuv{139, 71, 180}
                                 << Yuv{124, 163, 65};
        // Unmarked video: high definition is read as BT.709, smaller pictures as BT.601.
        QTest::newRow("unmarked HD")
            << int(F::Format_YUV420P) << int(F::ColorSpace_Undefined) << int(F::ColorRange_Unknown)
            << 720 << Yuv{133, 73, 180} << Yuv{130, 160, 65};
        // Height 16 with no colour space marked must fall back to the BT.601 triples, while height
        // 720 above uses the BT.709 ones.
        QTest::newRow("unmarked SD") << int(F::Format_YUV420P) << int(F::ColorSpace_Undefined)
                                     << int(F::ColorRange_Unknown) << 16 << orange601 << teal601;
    }
    void theScalerReadsEachDecoderLayoutAndColourStandard() {
        QFETCH(int, pixelFormat);
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(int, height);
        QFETCH(Yuv, orange);
        QFETCH(Yuv, teal);
        // The frame is 32 pixels wide, and its height comes from the row.
        const QVideoFrame frame = twoColourFrame(
            QSize(32, height), QVideoFrameFormat::PixelFormat(pixelFormat), orange, teal,
            QVideoFrameFormat::ColorSpace(space), QVideoFrameFormat::ColorRange(range));
        QVERIFY(frame.isValid());
        // 32 source columns into 8 means 4 source columns per output column, so output columns
        // 0..3 lie wholly in the left half and 4..7 in the right.
        QImage picture(QSize(8, 4), QImage::Format_RGB32);
        VideoFrameScaler scaler;
        // scale returns false on failure, which would fail the row before any pixel is checked.
        QVERIFY(scaler.scale(frame, picture));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb expected = x < 4 ? kOrange : kTeal;
                QVERIFY2(near(picture.pixel(x, y), expected),
                         qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(rgbText(picture.pixel(x, y)), rgbText(expected))));
            }
        }
    }

    // Luma 16 + 25 * column gives 16 for column 0 and 191 for column 7, both inside the video
    // range.
    void theScalerTakesTheNearestSampleOfTheVisiblePart() {
        // Eight grey columns 0..7 (luma 16 + 25 * column), neutral chroma.
        QVideoFrameFormat format(QSize(8, 4), QVideoFrameFormat::Format_YUV420P);
        // The viewport first covers the whole frame, and later a cropped copy narrows it.
        format.setViewport(QRect(0, 0, 8, 4));
        QVideoFrame frame(format);
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(16 + 25 * x);
            }
        }
        // The chroma planes of an 8x4 4:2:0 frame have 2 rows each. 128 is neutral chroma, so
        // every pixel comes out grey.
        memset(frame.bits(1), 128, size_t(frame.bytesPerLine(1)) * 2);
        memset(frame.bits(2), 128, size_t(frame.bytesPerLine(2)) * 2);
        frame.unmap();
        // Inverts video-range luma: grey is about (Y - 16) * 255 / 219, so multiplying back by 219
        // / 255 and dividing by 25 gives the column. For example, column 5 has Y 141, which shows
        // as grey of about 146, and 146 * 219 / 255 / 25 is about 5.0.
        const auto column = [](const QImage& picture, int x) {
            // Back from grey level to the source column.
            return qRound((qGray(picture.pixel(x, 0)) * 219 / 255.0) / 25.0);
        };
        VideoFrameScaler scaler;
        // Halving gives 2 source columns per output pixel, and the expected 1, 3, 5, 7 fix which
        // of the two each output pixel takes.
        QImage half(QSize(4, 2), QImage::Format_RGB32);
        QVERIFY(scaler.scale(frame, half));
        QCOMPARE((QList<int>{column(half, 0), column(half, 1), column(half, 2), column(half, 3)}),
                 (QList<int>{1, 3, 5, 7}));
        // Doubling maps each source column onto two output columns: 0, 0, 1, and so on up to 7 at
        // output column 15.
        QImage doubled(QSize(16, 8), QImage::Format_RGB32);
        QVERIFY(scaler.scale(frame, doubled));
        QCOMPARE(column(doubled, 0), 0);
        QCOMPARE(column(doubled, 1), 0);
        QCOMPARE(column(doubled, 2), 1);
        QCOMPARE(column(doubled, 15), 7);
        // Only the visible part counts: a viewport of the right half.
        format.setViewport(QRect(4, 0, 4, 4));
        // A new frame with the cropped format, filled by copying every plane of the first frame.
        QVideoFrame cropped(format);
        QVERIFY(cropped.map(QVideoFrame::WriteOnly) && frame.map(QVideoFrame::ReadOnly));
        for (int plane = 0; plane < 3; ++plane) {
            // The copy spans 4 rows of luma and 2 rows of each chroma plane.
            memcpy(cropped.bits(plane), frame.bits(plane),
                   size_t(frame.bytesPerLine(plane)) * (plane == 0 ? 4 : 2));
        }
        frame.unmap();
        cropped.unmap();
        // 4 visible columns into 2 output columns take viewport columns 1 and 3, which are source
        // columns 5 and 7.
        QImage right(QSize(2, 2), QImage::Format_RGB32);
        QVERIFY(scaler.scale(cropped, right));
        QCOMPARE(column(right, 0), 5);
        QCOMPARE(column(right, 1), 7);
    }

    // A 64x36 frame fitted into 320x320 becomes 320x180, centred with a top of (320 - 180) / 2 =
    // 70. Rows 10 and 310 fall outside 70..249 and stay black, and x 40 and 280 fall in the left
    // and right halves.
    void theSurfaceFitsThePictureOnBlack() {
        VideoSurface surface;
        surface.resize(320, 320);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        surface.videoSink()->setVideoFrame(twoColourFrame(
            QSize(64, 36), QVideoFrameFormat::Format_YUV420P, {138, 68, 183}, {121, 166, 64}));
        // Drawing happens after the sink hands the frame over, so the count is polled.
        QTRY_COMPARE(surface.picturesDrawn(), 1);
        QCOMPARE(surface.pictureRect(), QRect(0, 70, 320, 180));
        const QImage shown = surface.grab().toImage();
        QCOMPARE(shown.pixel(160, 10), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(160, 310), qRgb(0, 0, 0));
        QVERIFY(near(shown.pixel(40, 160), kOrange));
        QVERIFY(near(shown.pixel(280, 160), kTeal));
    }

    // Converting a picture is the costly part: it happens once per frame that changes what is
    // shown: never for a frame showing the same moment again or the same pixels (a still slide),
    // and not for repaints that the widgets over the video ask for.
    void onlyANewPictureIsConvertedAndRepainted() {
        VideoSurface surface;
        surface.resize(320, 180);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        // Parented to the surface, so it is deleted with the surface.
        const PaintCounter* counter = new PaintCounter(&surface);
        const Yuv orange{138, 68, 183};
        const Yuv teal{121, 166, 64};
        // Each frame lasts 33333 us, and its start time marks which moment it shows.
        const auto frameAt = [](qint64 startUs, Yuv left, Yuv right) {
            QVideoFrame frame =
                twoColourFrame(QSize(64, 36), QVideoFrameFormat::Format_NV12, left, right);
            frame.setStartTime(startUs);
            frame.setEndTime(startUs + 33333);
            return frame;
        };
        surface.videoSink()->setVideoFrame(frameAt(0, orange, teal));
        QTRY_COMPARE(surface.picturesDrawn(), 1);
        // Lets any paints that follow the first picture settle before the baseline is read.
        QTest::qWait(50);
        const int paints = counter->paints();

        // The same moment handed over again, and the next moment of a still picture: no
        // repaint at all.
        surface.videoSink()->setVideoFrame(frameAt(0, orange, teal));
        // The same pixels at the next moment, a still picture.
        surface.videoSink()->setVideoFrame(frameAt(33333, orange, teal));
        QTest::qWait(100);
        QCOMPARE(counter->paints(), paints);
        // All three frames arrived, but only the first one was converted.
        QCOMPARE(surface.framesReceived(), 3);
        QCOMPARE(surface.picturesDrawn(), 1);

        // A repaint of part of it (a control bar over the video) reuses the picture.
        surface.update(QRect(0, 140, 320, 40));
        // The partial update triggers exactly one paint, and that paint does not convert the
        // picture again.
        QTRY_COMPARE(counter->paints(), paints + 1);
        QCOMPARE(surface.picturesDrawn(), 1);

        // A frame that differs in its very last chroma sample is a new picture, drawn once.
        QVideoFrame last = frameAt(66666, orange, teal);
        // ReadWrite keeps the two-colour content and changes only one byte.
        QVERIFY(last.map(QVideoFrame::ReadWrite));
        // For 36 rows the NV12 chroma plane has 18 rows, so row 17 is its last. Byte 63 is the V
        // of the last pair in a 64-byte row, so any comparison that stops before the end misses
        // it.
        last.bits(1)[17 * last.bytesPerLine(1) + 63] = 200;
        last.unmap();
        surface.videoSink()->setVideoFrame(last);
        QTRY_COMPARE(surface.picturesDrawn(), 2);

        // A new size draws the same frame again at that size, once.
        surface.resize(640, 360);
        QTRY_COMPARE(surface.picturesDrawn(), 3);
        // Waits to confirm that the resize caused exactly one more conversion.
        QTest::qWait(100);
        QCOMPARE(surface.picturesDrawn(), 3);

        // The end of playback clears the picture.
        surface.videoSink()->setVideoFrame(QVideoFrame());
        // An invalid frame ends playback; the rect empties and the centre of the widget is black.
        QTRY_VERIFY(surface.pictureRect().isEmpty());
        QCOMPARE(surface.grab().toImage().pixel(320, 180), qRgb(0, 0, 0));
    }
};

QTEST_MAIN(VideoSurfaceTest)
#include "video_surface_test.moc"
