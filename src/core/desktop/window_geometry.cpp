/*
 * Places the main window at start-up and remembers its placement in a small JSON file. The
 * constructor reads the file, resolves the saved rectangle against the available screen
 * geometries, and applies it; with nothing saved it uses a centred first placement. The static
 * helpers read, resolve, firstPlacement, worthSaving and minimumSizeFor hold the rules and touch
 * no window. save runs on the window's Close event and on aboutToQuit. On Wayland only the size
 * and the maximised state are applied, and the earlier saved position is written back unchanged.
 */
#include "core/desktop/window_geometry.h"

#include "core/helper/json_fields.h"
#include "core/helper/json_text.h"
#include "core/helper/log_categories.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <stdexcept>

namespace {

// The primary screen is put first, which resolve and the constructor rely on when they fall back
// to screens.first().
QList<QRect> availableScreens() {
    QList<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screens << primary->availableGeometry();
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            screens << screen->availableGeometry();
        }
    }
    return screens;
}

// The screen the pointer is on: where the user looks when the program starts.
const QScreen* pointerScreen() {
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        return screen;
    }
    return QGuiApplication::primaryScreen();
}

// True when the strip along the top edge of `frame`, where the title bar sits, can be grabbed on
// `screen`.
bool gripOn(const QRect& frame, const QRect& screen) {
    // A strip as tall as the title bar along the frame's top edge. Example: a frame 1000 wide at x
    // = 1850 on a 1920-wide screen shows only 70 of its 120 needed pixels, so it cannot be grabbed
    // there.
    const QRect grip(frame.left(), frame.top(), frame.width(), WindowGeometry::kGripHeight);
    const QRect visible = grip.intersected(screen);
    // A frame narrower than kGripWidth only has to show its whole width.
    return visible.width() >= qMin(WindowGeometry::kGripWidth, frame.width()) &&
           visible.height() >= WindowGeometry::kGripHeight;
}

// The squared distance is 0 when the point lies inside the rectangle. Because right() and bottom()
// are inclusive, a point one pixel past the edge counts as 1.
qint64 squaredDistance(const QPoint& point, const QRect& rect) {
    const qint64 dx = qMax(qMax(rect.left() - point.x(), 0), point.x() - rect.right());
    const qint64 dy = qMax(qMax(rect.top() - point.y(), 0), point.y() - rect.bottom());
    return dx * dx + dy * dy;
}

}  // namespace

WindowGeometry::WindowGeometry(QWidget* window, QString filePath)
    : QObject(window), m_window(window), m_filePath(std::move(filePath)) {
    setObjectName(QStringLiteral("windowGeometry"));
    const QList<QRect> screens = availableScreens();
    // The minimum size is judged against the primary screen. With no screen it falls back to
    // kMinimumSize.
    const QSize available = screens.isEmpty() ? QSize() : screens.first().size();
    window->setMinimumSize(minimumSizeFor(available));

    std::optional<Placement> saved = read(m_filePath);
    const bool positioned = platformPlacesWindows();
    // Moving the saved rectangle to the primary screen's corner means resolve judges only its
    // size. The resolved position is never applied on this branch.
    if (saved && !positioned && !screens.isEmpty()) {
        // Only the size is judged against the screen: the compositor chooses where it goes.
        saved->geometry.moveTopLeft(screens.first().topLeft());
    }
    // An empty result means nothing was saved or there is no screen.
    const std::optional<Placement> placement = resolve(saved, screens);
    if (placement) {
        if (positioned) {
            window->setGeometry(placement->geometry);
        } else {
            window->resize(placement->geometry.size());
        }
        if (placement->maximized) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
            m_maximized = true;
        }
        m_placed = placement->geometry;
    } else {
        // The first placement is centred on the screen the pointer is on. Without a screen it is a
        // bare kFirstMinimumSize at the origin and only its size is used.
        const QScreen* screen = pointerScreen();
        const QRect first =
            firstPlacement(screen != nullptr ? screen->availableGeometry() : QRect());
        if (positioned && screen != nullptr) {
            window->setGeometry(first);
        } else {
            window->resize(first.size());
        }
        m_placed = first;
    }
    // Catches the Close event. The save it triggers may run again on aboutToQuit, which writes the
    // same placement a second time.
    window->installEventFilter(this);
    // Quitting without closing the window (the session ends, a signal) keeps the place too.
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &WindowGeometry::save);
    }
}

bool WindowGeometry::platformPlacesWindows() {
    // Matches every platform name beginning with "wayland".
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString WindowGeometry::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/window.json");
}

std::optional<WindowGeometry::Placement> WindowGeometry::read(const QString& filePath) {
    QFile file(filePath);
    // A missing file yields nothing without any log line; every other failure below is logged and
    // also yields nothing.
    if (!file.exists()) {
        return std::nullopt;
    }
    try {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        // At most 64 KiB is read; a longer file is cut off, and the JSON parse then fails.
        const QByteArray text = file.read(64 * 1024);
        const boost::json::value json = JsonText::parse(std::string_view(text.data(), text.size()));
        const boost::json::object& fields = JsonFields::object(json, "window placement");
        const auto x = JsonFields::integer(fields, "x");
        const auto y = JsonFields::integer(fields, "y");
        const auto width = JsonFields::integer(fields, "width");
        const auto height = JsonFields::integer(fields, "height");
        const auto maximized = JsonFields::boolean(fields, "maximized");
        // kFar is 1048576. Bounding every field by it keeps the casts to int and a sum such as x +
        // width well inside int.
        constexpr qint64 kFar = 1 << 20;
        const auto sane = [](const std::optional<qint64>& value, qint64 low) {
            return value && *value >= low && *value <= kFar;
        };
        if (!sane(x, -kFar) || !sane(y, -kFar) || !sane(width, 1) || !sane(height, 1)) {
            throw std::runtime_error("a field is missing or out of range");
        }
        // An absent "maximized" field counts as not maximised.
        return Placement{QRect(static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*width),
                               static_cast<int>(*height)),
                         maximized.value_or(false)};
    } catch (const std::exception& error) {
        qCInfo(lcDesktop).noquote()
            << "Window placement in" << filePath << "ignored:" << error.what();
        return std::nullopt;
    }
}

bool WindowGeometry::write(const QString& filePath, const Placement& placement) {
    boost::json::object fields;
    fields["x"] = placement.geometry.x();
    fields["y"] = placement.geometry.y();
    fields["width"] = placement.geometry.width();
    fields["height"] = placement.geometry.height();
    fields["maximized"] = placement.maximized;
    // The fields are written in the same names that read expects.
    const std::string text = boost::json::serialize(fields);

    // Creates the configuration folder on a first run.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the earlier placement intact.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        qCInfo(lcDesktop).noquote() << "Could not remember the window placement in" << filePath;
        return false;
    }
    return true;
}

std::optional<WindowGeometry::Placement> WindowGeometry::resolve(
    const std::optional<Placement>& saved, const QList<QRect>& screens) {
    if (!saved || screens.isEmpty()) {
        return std::nullopt;
    }
    const QRect& frame = saved->geometry;
    // The screen its title bar is on, else the one nearest to its centre.
    const QRect* home = nullptr;
    // The first screen in the list wins, so the primary screen is chosen when the title bar lies
    // on two screens.
    for (const QRect& screen : screens) {
        if (gripOn(frame, screen)) {
            home = &screen;
            break;
        }
    }
    // No screen shows the title bar, so the frame's centre picks the nearest screen. On ties the
    // earlier screen in the list is kept.
    const bool reachable = home != nullptr;
    if (!reachable) {
        home = &screens.first();
        for (const QRect& screen : screens) {
            if (squaredDistance(frame.center(), screen) < squaredDistance(frame.center(), *home)) {
                home = &screen;
            }
        }
    }
    // Example: a 2560x1440 frame at (100,100) on a 1920x1080 screen at (0,0) has its title bar on
    // that screen. Its size grows to at least 360x560 and then shrinks to 1920x1080.
    const QSize size =
        frame.size().expandedTo(minimumSizeFor(home->size())).boundedTo(home->size());
    QRect fitted(frame.topLeft(), size);
    // A frame that kept its size and is reachable stays exactly where it was saved. Otherwise it
    // is pushed inside the screen; in the example left is bounded by (0, 100, 1919 - 1920 + 1 =
    // 0), which gives 0, and top likewise gives 0.
    if (!reachable || size != frame.size()) {
        fitted.moveLeft(qBound(home->left(), fitted.left(), home->right() - fitted.width() + 1));
        fitted.moveTop(qBound(home->top(), fitted.top(), home->bottom() - fitted.height() + 1));
    }
    return Placement{fitted, saved->maximized};
}

QRect WindowGeometry::firstPlacement(const QRect& available) {
    if (!available.isValid() || available.isEmpty()) {
        return QRect(QPoint(), kFirstMinimumSize);
    }
    // Example: 1920x1080 gives 1280x720, which is not taller than 1280*10/16 = 800 and so stays. A
    // portrait 1080x1920 gives 720x1280, grows to 960x1280, and is cut to 960x600.
    QSize size = (available.size() * 2 / 3).expandedTo(kFirstMinimumSize);
    // Landscape on a portrait screen too: the screens are laid out for a wide window.
    if (size.height() > size.width() * 10 / 16) {
        size.setHeight(size.width() * 10 / 16);
    }
    // The last bound keeps the window inside a screen smaller than kFirstMinimumSize.
    size = size.expandedTo(minimumSizeFor(available.size())).boundedTo(available.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(available.center());
    return placed;
}

bool WindowGeometry::worthSaving(const QRect& geometry, const QList<QRect>& screens) {
    // The full kMinimumSize is required here, not the screen-shrunk minimum, so a window squeezed
    // by a small screen is never written.
    if (geometry.width() < kMinimumSize.width() || geometry.height() < kMinimumSize.height()) {
        return false;
    }
    // save passes an empty list on Wayland, where the position is not judged.
    if (screens.isEmpty()) {
        return true;
    }
    for (const QRect& screen : screens) {
        if (gripOn(geometry, screen)) {
            return true;
        }
    }
    return false;
}

QSize WindowGeometry::minimumSizeFor(const QSize& available) {
    if (!available.isValid() || available.isEmpty()) {
        return kMinimumSize;
    }
    // Each dimension is bounded on its own. Example: an 800x480 screen gives 360x480.
    return kMinimumSize.boundedTo(available);
}

void WindowGeometry::save() {
    // The normal geometry, so that a maximised window comes back maximised over the place it
    // will return to when restored.
    const bool maximized = m_window->isMaximized();
    // For a maximised window, normalGeometry is the place it returns to when restored.
    QRect normal = maximized ? m_window->normalGeometry() : m_window->geometry();
    const bool positioned = platformPlacesWindows();
    if (!positioned) {
        // The position reported here means nothing; keep the one saved elsewhere, if any.
        const std::optional<Placement> earlier = read(m_filePath);
        normal.moveTopLeft(earlier ? earlier->geometry.topLeft() : QPoint());
    }
    // A window that this start's screens squeezed (a small screen at a large scale) or that sits
    // off every screen keeps the earlier placement for the next start.
    if (normal.isValid() && worthSaving(normal, positioned ? availableScreens() : QList<QRect>())) {
        write(m_filePath, Placement{normal, maximized});
    } else if (normal.isValid()) {
        qCInfo(lcDesktop).noquote() << "Window placement not remembered: it fits only this start's"
                                    << "screens";
    }
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) {
        save();
    }
    // The event is never consumed, so the close goes on after the save.
    return QObject::eventFilter(watched, event);
}
