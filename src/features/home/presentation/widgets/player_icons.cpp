/*
 * Draws each player control icon as vector shapes in a unit square scaled up to the requested
 * side, on a transparent pixmap at the screen's pixel ratio, and returns it as a QIcon with a
 * faded copy for the disabled mode. The helpers in the anonymous namespace supply the loudspeaker
 * outline shared by the three volume kinds and the corner brackets shared by the two full-screen
 * kinds. Filled shapes use the brush set before the switch; outlined shapes swap to a round-capped
 * pen and drop the brush.
 */
#include "features/home/presentation/widgets/player_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A loudspeaker on the left half of a unit square.
QPainterPath speaker() {
    // Closed outline of a box at x 0.12 to 0.28 that widens into a cone up to x 0.48, spanning y
    // 0.2 to 0.8, so the right half stays free for the waves or the cross.
    QPainterPath path;
    path.moveTo(0.12, 0.38);
    path.lineTo(0.28, 0.38);
    path.lineTo(0.48, 0.2);
    path.lineTo(0.48, 0.8);
    path.lineTo(0.28, 0.62);
    path.lineTo(0.12, 0.62);
    path.closeSubpath();
    return path;
}

// Draws with whatever pen the caller has set; the path has no fill, since the caller clears the
// brush first.
void drawCorners(QPainter& painter, bool inward) {
    // Four corner brackets pointing out (enter) or in (leave).
    const qreal a = 0.18;
    const qreal b = 0.38;
    const qreal c = 0.62;
    const qreal d = 0.82;
    auto corner = [&painter](QPointF from, QPointF bend, QPointF to) {
        QPainterPath path;
        path.moveTo(from);
        path.lineTo(bend);
        path.lineTo(to);
        painter.drawPath(path);
    };
    // Inward, each bend sits at an inner point, for example (0.38, 0.38), with the arms running
    // out to the edges; outward, the bend sits at an outer point, for example (0.18, 0.18), with
    // the arms running towards the middle.
    if (inward) {
        corner({a, b}, {b, b}, {b, a});
        corner({c, a}, {c, b}, {d, b});
        corner({d, c}, {c, c}, {c, d});
        corner({b, d}, {b, c}, {a, c});
    } else {
        corner({a, b}, {a, a}, {b, a});
        corner({c, a}, {d, a}, {d, b});
        corner({d, c}, {d, d}, {c, d});
        corner({b, d}, {a, d}, {a, c});
    }
}

}  // namespace

// For side 24 and ratio 2 the pixmap has 48 by 48 device pixels but reports a logical size of 24
// by 24.
QIcon PlayerIcons::icon(Kind kind, int side, const QColor& color, qreal pixelRatio) {
    QPixmap pixmap(QSize(side, side) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on, coordinates are fractions of the side: the 0.08 pen is 8% of it, about 1.9
    // logical pixels at side 24.
    painter.scale(side, side);
    const QPen stroke(color, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);

    switch (kind) {
        case Kind::Play: {
            QPainterPath path;
            path.moveTo(0.3, 0.18);
            path.lineTo(0.82, 0.5);
            path.lineTo(0.3, 0.82);
            path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case Kind::Pause:
            // Two bars 0.16 wide with a 0.16 gap between x 0.42 and 0.58, centred on 0.5.
            painter.drawRoundedRect(QRectF(0.26, 0.2, 0.16, 0.6), 0.03, 0.03);
            painter.drawRoundedRect(QRectF(0.58, 0.2, 0.16, 0.6), 0.03, 0.03);
            break;
        case Kind::Previous: {
            painter.drawRect(QRectF(0.22, 0.22, 0.09, 0.56));
            QPainterPath path;
            path.moveTo(0.78, 0.22);
            path.lineTo(0.36, 0.5);
            path.lineTo(0.78, 0.78);
            path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case Kind::Next: {
            // Mirrors Previous about x 0.5: its bar at 0.22 becomes 0.69, since 0.69 plus its
            // width 0.09 is 0.78.
            painter.drawRect(QRectF(0.69, 0.22, 0.09, 0.56));
            QPainterPath path;
            path.moveTo(0.22, 0.22);
            path.lineTo(0.64, 0.5);
            path.lineTo(0.22, 0.78);
            path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case Kind::VolumeHigh:
        case Kind::VolumeLow:
        case Kind::VolumeMuted: {
            // The speaker is filled first, while the brush is still set; the pen is swapped in
            // afterwards for the waves or the cross.
            painter.drawPath(speaker());
            painter.setPen(stroke);
            painter.setBrush(Qt::NoBrush);
            if (kind == Kind::VolumeMuted) {
                painter.drawLine(QPointF(0.6, 0.38), QPointF(0.84, 0.62));
                painter.drawLine(QPointF(0.84, 0.38), QPointF(0.6, 0.62));
            } else {
                // Angles are in sixteenths of a degree: the span goes from 50 degrees below the
                // right-hand horizontal to 50 above, an arc opening away from the speaker.
                painter.drawArc(QRectF(0.36, 0.34, 0.28, 0.32), -50 * 16, 100 * 16);
                if (kind == Kind::VolumeHigh) {
                    painter.drawArc(QRectF(0.3, 0.2, 0.52, 0.6), -55 * 16, 110 * 16);
                }
            }
            break;
        }
        case Kind::FullScreen:
        case Kind::ExitFullScreen:
            painter.setPen(stroke);
            painter.setBrush(Qt::NoBrush);
            drawCorners(painter, kind == Kind::ExitFullScreen);
            break;
        case Kind::BackArrow: {
            painter.setPen(stroke);
            painter.setBrush(Qt::NoBrush);
            QPainterPath path;
            // Two subpaths, a shaft and a head, stroked with no fill.
            path.moveTo(0.2, 0.5);
            path.lineTo(0.8, 0.5);
            path.moveTo(0.52, 0.22);
            path.lineTo(0.8, 0.5);
            path.lineTo(0.52, 0.78);
            painter.drawPath(path);
            break;
        }
    }
    // Painting ends before the pixmap is copied into the icon and drawn onto the faint copy.
    painter.end();
    QIcon icon(pixmap);
    // A control that cannot act looks so: the same drawing, faint. The style's own disabled
    // pixmap greys the colour, which for white on the dark bar looks the same as enabled.
    QPixmap faint(pixmap.size());
    faint.setDevicePixelRatio(pixelRatio);
    faint.fill(Qt::transparent);
    QPainter fade(&faint);
    fade.setOpacity(0.35);
    // Both pixmaps share the ratio, so the drawing covers the faint copy exactly at 35% opacity.
    fade.drawPixmap(0, 0, pixmap);
    fade.end();
    // Only the Disabled mode gets the faint copy; other modes use the plain pixmap.
    icon.addPixmap(faint, QIcon::Disabled);
    return icon;
}
