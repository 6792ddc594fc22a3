/*
 * Converts 4:2:0 YUV frames to RGB32 at the target's size in one pass, reading only the source
 * samples that land on a target pixel. scale() maps the frame, picks the visible source rectangle
 * and the colour space, then calls prepareTables and prepareColumns before the row loop. Both
 * caches stay on the object and are rebuilt only when their inputs change, so repeated frames of
 * one stream at one size skip that setup. samePixels compares two frames row by row, skipping each
 * row's stride padding.
 */
#include "features/home/presentation/widgets/video_frame_scaler.h"

#include <cmath>
#include <cstring>

namespace {

// Fixed-point precision of the tables: one unit is 1 << 10 = 1024, so 1.0 is stored as 1024.
constexpr int kFractionBits = 10;

// How the chroma samples of one row lie: in two planes, or interleaved in one.
struct ChromaLayout {
    // Plane indices and byte offsets follow each format's layout. In YV12, V sits in plane 1 and U
    // in plane 2. In NV12 and NV21 both components share plane 1 with a step of 2, and the offset
    // chooses which of each byte pair is U.
    int uPlane;
    int vPlane;
    int step;  // bytes from one sample of a component to the next
    int uOffset;
    int vOffset;
};

ChromaLayout chromaLayout(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
        case QVideoFrameFormat::Format_YV12:
            return {2, 1, 1, 0, 0};
        case QVideoFrameFormat::Format_NV12:
            return {1, 1, 2, 0, 1};
        case QVideoFrameFormat::Format_NV21:
            return {1, 1, 2, 1, 0};
        // Every format other than the three named here gets the YUV420P layout. Callers reach this
        // only after canScale() has accepted the format.
        default:  // Format_YUV420P
            return {1, 2, 1, 0, 0};
    }
}

// The conversion can overshoot, for example a saturated chroma on bright luma, so each component
// is clamped to 0–255.
int clampByte(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The source sample nearest to the centre of target sample `index`.
int nearest(int index, int sourceSize, int targetSize) {
    // Centre-of-sample mapping. Target 0 from 1920 source to 1280 target gives 1*1920/2560 = 0.
    // Target 1 gives 3*1920/2560 = 2. Target 1279 gives 2559*1920/2560 = 1919. The qint64 keeps
    // the product from overflowing for large sizes.
    return int((qint64(index) * 2 + 1) * sourceSize / (qint64(targetSize) * 2));
}

}  // namespace

bool VideoFrameScaler::canScale(const QVideoFrameFormat& format) {
    switch (format.pixelFormat()) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YV12:
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21:
            return true;
        default:
            return false;
    }
}

// The frames are taken by value so that mapping them does not touch the caller's handles. Any
// mismatch in validity, size, format or plane count counts as different, not as an error.
bool VideoFrameScaler::samePixels(QVideoFrame first, QVideoFrame second) {
    if (!first.isValid() || !second.isValid() || first.size() != second.size() ||
        first.pixelFormat() != second.pixelFormat() || !canScale(first.surfaceFormat())) {
        return false;
    }
    if (!first.map(QVideoFrame::ReadOnly)) {
        return false;
    }
    // If the second map fails, the first frame is unmapped before returning, so no frame stays
    // mapped.
    if (!second.map(QVideoFrame::ReadOnly)) {
        first.unmap();
        return false;
    }
    const int width = first.width();
    const int height = first.height();
    // The bytes of each row that hold pixels (the rest of a row's stride is padding).
    const bool interleaved = chromaLayout(first.pixelFormat()).step == 2;
    // Chroma is half width, rounded up. A width of 1281 gives 641 samples: 641 bytes per planar
    // chroma row, or 1282 bytes for an interleaved UV row.
    const int chromaBytes = interleaved ? 2 * ((width + 1) / 2) : (width + 1) / 2;
    bool same = first.planeCount() == second.planeCount();
    for (int plane = 0; same && plane < first.planeCount(); ++plane) {
        // Chroma planes have half the rows, rounded up. A height of 1081 gives 541 chroma rows.
        const int rows = plane == 0 ? height : (height + 1) / 2;
        const int bytes = plane == 0 ? width : chromaBytes;
        for (int row = 0; same && row < rows; ++row) {
            same = memcmp(first.bits(plane) + qsizetype(row) * first.bytesPerLine(plane),
                          second.bits(plane) + qsizetype(row) * second.bytesPerLine(plane),
                          size_t(bytes)) == 0;
        }
    }
    first.unmap();
    second.unmap();
    return same;
}

void VideoFrameScaler::prepareTables(QVideoFrameFormat::ColorSpace space,
                                     QVideoFrameFormat::ColorRange range) {
    // The tables depend only on colour space and range, so a stream that keeps both reuses them on
    // every frame.
    if (m_tablesReady && space == m_tableSpace && range == m_tableRange) {
        return;
    }
    // Luma weights of red and blue for each standard.
    double kr = 0.299;
    double kb = 0.114;
    if (space == QVideoFrameFormat::ColorSpace_BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (space == QVideoFrameFormat::ColorSpace_BT2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    const double kg = 1 - kr - kb;
    const bool full = range == QVideoFrameFormat::ColorRange_Full;
    // Limited range maps luma 16–235 and chroma 16–240 onto full scale. Luma 235 becomes (235 -
    // 16) * 255/219 = 255, and luma 16 becomes 0.
    const double lumaScale = full ? 1.0 : 255.0 / 219.0;
    const double lumaFloor = full ? 0 : 16;
    const double chromaScale = full ? 1.0 : 255.0 / 224.0;
    const double unit = 1 << kFractionBits;
    for (int i = 0; i < 256; ++i) {
        const double chroma = (i - 128) * chromaScale * unit;
        // Half a step added once, to the luma, rounds every component.
        m_luma[i] =
            int(std::lround((i - lumaFloor) * lumaScale * unit)) + (1 << (kFractionBits - 1));
        // Chroma 128 gives 0 in every table. For BT.601, red gains 2 * (1 - 0.299) = 1.402 per
        // unit of V. In full range, V = 255 adds about 127 * 1.402 ≈ 178 levels (in 1/1024 steps).
        m_redFromV[i] = int(std::lround(2 * (1 - kr) * chroma));
        m_blueFromU[i] = int(std::lround(2 * (1 - kb) * chroma));
        // Green is pulled down by both chroma components, so these two tables hold negative values
        // for chroma above 128.
        m_greenFromU[i] = -int(std::lround(2 * kb * (1 - kb) / kg * chroma));
        m_greenFromV[i] = -int(std::lround(2 * kr * (1 - kr) / kg * chroma));
    }
    m_tableSpace = space;
    m_tableRange = range;
    m_tablesReady = true;
}

void VideoFrameScaler::prepareColumns(int sourceLeft, int sourceWidth, int targetWidth,
                                      int chromaStep) {
    const std::array<int, 4> key{sourceLeft, sourceWidth, targetWidth, chromaStep};
    // The column maps depend only on these four numbers, so a steady window size reuses them on
    // every frame.
    if (key == m_columnsFor) {
        return;
    }
    m_lumaColumn.resize(size_t(targetWidth));
    m_chromaColumn.resize(size_t(targetWidth));
    for (int x = 0; x < targetWidth; ++x) {
        const int column = sourceLeft + nearest(x, sourceWidth, targetWidth);
        m_lumaColumn[size_t(x)] = column;
        // Chroma has one sample per two luma columns. Source column 5 in NV12 gives (5/2) * 2 = 4
        // bytes; the U or V pointer's own offset then picks the component.
        m_chromaColumn[size_t(x)] = (column / 2) * chromaStep;
    }
    m_columnsFor = key;
}

bool VideoFrameScaler::scale(QVideoFrame frame, QImage& target) {
    const QVideoFrameFormat format = frame.surfaceFormat();
    // Frames smaller than 2×2 have no whole chroma sample to read, so they are refused before
    // mapping.
    if (!canScale(format) || target.isNull() || target.format() != QImage::Format_RGB32 ||
        frame.width() < 2 || frame.height() < 2) {
        return false;
    }
    if (!frame.map(QVideoFrame::ReadOnly)) {
        return false;
    }
    const ChromaLayout chroma = chromaLayout(format.pixelFormat());
    // Checks that the frame actually has the planes the layout reads, so a frame with too few
    // planes is refused instead of read out of bounds.
    if (frame.planeCount() <= qMax(chroma.uPlane, chroma.vPlane)) {
        frame.unmap();
        return false;
    }
    // Only the visible part of the decoded picture, starting on a whole chroma sample.
    QRect source = format.viewport().intersected(QRect(QPoint(0, 0), frame.size()));
    // A viewport that is unset or degenerate after clipping falls back to the whole decoded frame.
    if (source.width() < 2 || source.height() < 2) {
        source = QRect(QPoint(0, 0), frame.size());
    }
    // Rounding left and top down to even keeps luma and chroma aligned. A left of 3 becomes 2,
    // which widens the source by one column because the right edge stays fixed.
    source.setLeft(source.left() & ~1);
    source.setTop(source.top() & ~1);

    QVideoFrameFormat::ColorSpace space = format.colorSpace();
    // Spaces other than BT.709 and BT.2020 get the BT.601 weights. Only an undefined space on a
    // frame 720 rows or taller is treated as BT.709.
    if (space != QVideoFrameFormat::ColorSpace_BT709 &&
        space != QVideoFrameFormat::ColorSpace_BT2020) {
        // Unmarked high-definition video is BT.709, as players commonly assume; the rest BT.601.
        space = space == QVideoFrameFormat::ColorSpace_Undefined && frame.height() >= 720
                    ? QVideoFrameFormat::ColorSpace_BT709
                    : QVideoFrameFormat::ColorSpace_BT601;
    }
    prepareTables(space, format.colorRange());
    const int width = target.width();
    const int height = target.height();
    // Tables and column maps must both be ready before the loop reads m_luma and m_lumaColumn.
    prepareColumns(source.left(), source.width(), width, chroma.step);

    const uchar* lumaPlane = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    const uchar* uPlane = frame.bits(chroma.uPlane) + chroma.uOffset;
    const uchar* vPlane = frame.bits(chroma.vPlane) + chroma.vOffset;
    // The U plane's stride is used for both the U and V rows.
    const int chromaStride = frame.bytesPerLine(chroma.uPlane);
    const int* lumaColumn = m_lumaColumn.data();
    const int* chromaColumn = m_chromaColumn.data();
    for (int y = 0; y < height; ++y) {
        const int row = source.top() + nearest(y, source.height(), height);
        const uchar* luma = lumaPlane + qsizetype(row) * lumaStride;
        // Each chroma row serves two luma rows, so source row 7 reads chroma row 3.
        const uchar* u = uPlane + qsizetype(row / 2) * chromaStride;
        const uchar* v = vPlane + qsizetype(row / 2) * chromaStride;
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int l = m_luma[luma[lumaColumn[x]]];
            const int c = chromaColumn[x];
            const int cb = u[c];
            const int cr = v[c];
            const int r = clampByte((l + m_redFromV[cr]) >> kFractionBits);
            const int g = clampByte((l + m_greenFromU[cb] + m_greenFromV[cr]) >> kFractionBits);
            const int b = clampByte((l + m_blueFromU[cb]) >> kFractionBits);
            // Written as 0xAARRGGBB with alpha always opaque, which is the pixel layout
            // QImage::Format_RGB32 expects.
            out[x] = 0xff000000U | (uint(r) << 16) | (uint(g) << 8) | uint(b);
        }
    }
    // Unmapped only after the last row is written, since the plane pointers are valid only while
    // the frame is mapped.
    frame.unmap();
    return true;
}
