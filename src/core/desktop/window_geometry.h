#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

// Remembers where the main window was and how big, between runs. The placement lives in its own
// small file next to the settings store, because logging out clears that store and the window
// should keep its place anyway. Made as a child of the window: it places the window when made
// and writes the placement when the window closes or the program quits. A placement that only
// this start's screens forced on the window (smaller than the minimum, off every screen) is not
// written: the one saved before it stays for a start with the usual screens.
//
// Where the platform does not let a program place its windows (Wayland: the compositor does),
// only the size and the maximised state come back, and the position saved by an earlier session
// on another platform is kept.
class WindowGeometry : public QObject {
    Q_OBJECT

public:
    struct Placement {
        QRect geometry;  // the window's normal (not maximised) geometry, frame excluded
        bool maximized = false;

        bool operator==(const Placement&) const = default;
    };

    // The smallest window the screens stay usable in.
    static constexpr QSize kMinimumSize{360, 560};
    // How much of the top edge of a restored window must lie on a screen, so that it can be
    // grabbed and moved.
    static constexpr int kGripWidth = 120;
    static constexpr int kGripHeight = 24;

    // A first window (nothing saved): landscape, about two thirds of the available area, at
    // least this large where the screen has room.
    static constexpr QSize kFirstMinimumSize{960, 600};

    // Places `window` as saved in `filePath`, or, when nothing was saved, at the first placement
    // on the screen the pointer is on.
    explicit WindowGeometry(QWidget* window, QString filePath = defaultFilePath());

    // The geometry the window was given; where the platform does not let the program place its
    // windows, only its size is meaningful.
    QRect placed() const { return m_placed; }
    // True when the window opens maximised: its size is then the window manager's to give.
    bool opensMaximized() const { return m_maximized; }

    static QString defaultFilePath();
    // Whether this platform lets the program choose its window's position.
    static bool platformPlacesWindows();

    // The saved placement, or nothing when the file is missing, not JSON or not a placement.
    static std::optional<Placement> read(const QString& filePath);
    static bool write(const QString& filePath, const Placement& placement);

    // Where a saved placement goes on these screens (their available geometries, the primary
    // one first): as saved when its top edge is on a screen and it fits there; otherwise moved
    // onto the nearest screen and, where larger, shrunk to it (a screen was unplugged, the
    // resolution went down, the file was edited). One below the minimum grows to it. Nothing
    // only when nothing was saved or there is no screen.
    static std::optional<Placement> resolve(const std::optional<Placement>& saved,
                                            const QList<QRect>& screens);
    // The first window's geometry on a screen of this available geometry: centred, landscape.
    static QRect firstPlacement(const QRect& available);
    // Whether a window geometry is worth saving with these screens: not below the minimum, and
    // its top edge reachable on one of them (an empty list: the position is not judged).
    static bool worthSaving(const QRect& geometry, const QList<QRect>& screens);
    // kMinimumSize, shrunk to fit on a smaller screen.
    static QSize minimumSizeFor(const QSize& available);

    // Writes the window's current placement.
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_filePath;
    QRect m_placed;
    bool m_maximized = false;
};
