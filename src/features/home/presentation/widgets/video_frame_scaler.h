#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <array>
#include <vector>

// Turns a decoded frame into the picture shown on screen, at the size it is shown: the colour
// conversion and the scaling run in one pass over the shown pixels only, taking the nearest
// sample (the low filter quality that lesson videos are drawn with). A 1080p frame shown in a
// 1280 × 720 window costs 0.9 million converted pixels instead of 2 million converted and then
// 0.9 million filtered.
//
// Reads the planar and semi-planar 4:2:0 formats that decoders give (I420, YV12, NV12, NV21);
// other formats are left to the caller.
class VideoFrameScaler {
public:
    static bool canScale(const QVideoFrameFormat& format);
    // True when two frames of a format it reads hold the same pixels: a lesson's still slide
    // decodes to a new frame thirty times a second that changes nothing on screen. Comparing
    // stops at the first difference, so a changing picture costs little.
    static bool samePixels(QVideoFrame first, QVideoFrame second);

    // Writes `frame` into `target` (Format_RGB32), scaled to the target's whole size. False when
    // the frame's format is not one it reads, or its pixels cannot be read.
    bool scale(QVideoFrame frame, QImage& target);

private:
    void prepareTables(QVideoFrameFormat::ColorSpace space, QVideoFrameFormat::ColorRange range);
    void prepareColumns(int sourceLeft, int sourceWidth, int targetWidth, int chromaStep);

    // The colour conversion, by the 8-bit sample, in 1/1024 steps.
    std::array<int, 256> m_luma{};
    std::array<int, 256> m_redFromV{};
    std::array<int, 256> m_greenFromU{};
    std::array<int, 256> m_greenFromV{};
    std::array<int, 256> m_blueFromU{};
    QVideoFrameFormat::ColorSpace m_tableSpace = QVideoFrameFormat::ColorSpace_Undefined;
    QVideoFrameFormat::ColorRange m_tableRange = QVideoFrameFormat::ColorRange_Unknown;
    bool m_tablesReady = false;

    // For each target column, its luma sample and the offset of its chroma sample, kept while
    // the sizes stay.
    std::vector<int> m_lumaColumn;
    std::vector<int> m_chromaColumn;
    std::array<int, 4> m_columnsFor{-1, -1, -1, -1};
};
