/*
 * Saves a top-level window's size, position and maximised state in a small JSON file, and restores
 * them when the window is built again. The constructor reads the file and checks the saved frame
 * against the screens attached now. It then applies that frame or falls back to a default size. It
 * also watches the window, so that closing it or quitting the application writes the current
 * placement back. On Wayland no position is applied or taken from the window: only the size comes
 * back, and a save keeps the position already in the file.
 */
#include "core/helper/window_geometry.h"

#include "core/helper/json_fields.h"
#include "core/helper/json_text.h"
#include "core/helper/log_categories.h"

#include <QCoreApplication>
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

// Lists the available area of each screen, with the primary screen first. The constructor and
// resolve() rely on that order and treat the first entry as the primary screen. The list is empty
// when no screen is known.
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

}  // namespace

// The window becomes this object's parent, so it lives no longer than the window. The constructor
// sets the window's minimum size, applies or chooses a size, then installs itself as the window's
// event filter.
WindowGeometry::WindowGeometry(QWidget* window, QSize defaultSize, QString filePath)
    : QObject(window), m_window(window), m_filePath(std::move(filePath)) {
    setObjectName(QStringLiteral("windowGeometry"));
    const QList<QRect> screens = availableScreens();
    // The minimum is bounded by the primary screen's available size. With no screens,
    // minimumSizeFor() falls back to kMinimumSize unchanged.
    const QSize available = screens.isEmpty() ? QSize() : screens.first().size();
    window->setMinimumSize(minimumSizeFor(available));

    std::optional<Placement> saved = read(m_filePath);
    const bool positioned = platformPlacesWindows();
    if (saved && !positioned && !screens.isEmpty()) {
        // Only the size is judged against the screen: the compositor chooses where it goes.
        saved->geometry.moveTopLeft(screens.first().topLeft());
    }
    // This is nullopt when there was no file, the file was rejected, or no screen can show the
    // frame.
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
        // m_placed holds the frame actually chosen, whether it came from the file or from the
        // default.
        m_placed = placement->geometry;
    } else {
        // The default never goes under the minimum: expandedTo takes the larger width and the
        // larger height separately.
        const QSize size = defaultSize.expandedTo(window->minimumSize());
        window->resize(size);
        m_placed = QRect(window->pos(), size);
    }
    window->installEventFilter(this);
    // Quitting without closing the window (the session ends, a signal) keeps the place too.
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &WindowGeometry::save);
    }
}

// Any platform whose name begins with "wayland" counts as one where the compositor places windows.
// Positions are then neither applied to the window nor saved from it.
bool WindowGeometry::platformPlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString WindowGeometry::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/window.json");
}

// A missing file returns early without a log line. Any failure to open, parse or validate ends in
// the catch below, with an info log and nullopt, so a broken file only costs the saved placement.
std::optional<WindowGeometry::Placement> WindowGeometry::read(const QString& filePath) {
    QFile file(filePath);
    if (!file.exists()) {
        return std::nullopt;
    }
    try {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        // Only the first 64 KiB is read, so a longer file is parsed from that prefix alone.
        const QByteArray text = file.read(64 * 1024);
        const boost::json::value json = JsonText::parse(std::string_view(text.data(), text.size()));
        const boost::json::object& fields = JsonFields::object(json, "window placement");
        const auto x = JsonFields::integer(fields, "x");
        const auto y = JsonFields::integer(fields, "y");
        const auto width = JsonFields::integer(fields, "width");
        const auto height = JsonFields::integer(fields, "height");
        const auto maximized = JsonFields::boolean(fields, "maximized");
        // kFar is 1 << 20 = 1048576. So x and y must lie in [-1048576, 1048576] and width and
        // height in [1, 1048576], which keeps the casts to int below in range.
        constexpr qint64 kFar = 1 << 20;
        const auto sane = [](const std::optional<qint64>& value, qint64 low) {
            return value && *value >= low && *value <= kFar;
        };
        if (!sane(x, -kFar) || !sane(y, -kFar) || !sane(width, 1) || !sane(height, 1)) {
            throw std::runtime_error("a field is missing or out of range");
        }
        // A missing maximized field reads as not maximised.
        return Placement{QRect(static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*width),
                               static_cast<int>(*height)),
                         maximized.value_or(false)};
    } catch (const std::exception& error) {
        qCInfo(lcDesktop).noquote()
            << "Window placement in" << filePath << "ignored:" << error.what();
        return std::nullopt;
    }
}

// Returns false, after logging, when the open, the full write or the commit fails. QSaveFile
// replaces the existing file only on a successful commit.
bool WindowGeometry::write(const QString& filePath, const Placement& placement) {
    boost::json::object fields;
    fields["x"] = placement.geometry.x();
    fields["y"] = placement.geometry.y();
    fields["width"] = placement.geometry.width();
    fields["height"] = placement.geometry.height();
    fields["maximized"] = placement.maximized;
    const std::string text = boost::json::serialize(fields);

    // Creates the config folder on first use. Its result is not checked: a failure shows up as the
    // open below failing.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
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

// Takes the first screen, in availableScreens() order, that passes two tests: the saved frame is
// at least that screen's minimum size, and enough of its top strip lies on the screen. Example: a
// screen at (0,0) of 1920x1080 and a frame at (100,50) of 2560x1440 that passes both tests. The
// size is bounded to 1920x1080, then left becomes qBound(0, 100, 0) = 0 and top becomes qBound(0,
// 50, 0) = 0.
std::optional<WindowGeometry::Placement> WindowGeometry::resolve(
    const std::optional<Placement>& saved, const QList<QRect>& screens) {
    if (!saved || screens.isEmpty()) {
        return std::nullopt;
    }
    const QRect& frame = saved->geometry;
    for (const QRect& screen : screens) {
        if (frame.width() < minimumSizeFor(screen.size()).width() ||
            frame.height() < minimumSizeFor(screen.size()).height()) {
            continue;
        }
        // The strip along the top edge, where the title bar sits, must be reachable.
        const QRect grip(frame.left(), frame.top(), frame.width(), kGripHeight);
        const QRect visible = grip.intersected(screen);
        // The visible part of the strip must be at least kGripWidth wide, or the whole frame width
        // when the frame is narrower, and the full kGripHeight tall.
        if (visible.width() < qMin(kGripWidth, frame.width()) || visible.height() < kGripHeight) {
            continue;
        }
        // Larger than its screen (the resolution went down): shrink to the screen and pull the
        // window inside it.
        QRect fitted(frame.topLeft(), frame.size().boundedTo(screen.size()));
        // A frame that already fits its screen keeps its saved position unchanged.
        if (fitted.size() != frame.size()) {
            fitted.moveLeft(
                qBound(screen.left(), fitted.left(), screen.right() - fitted.width() + 1));
            fitted.moveTop(
                qBound(screen.top(), fitted.top(), screen.bottom() - fitted.height() + 1));
        }
        return Placement{fitted, saved->maximized};
    }
    return std::nullopt;
}

// boundedTo works on width and height separately. Example: with 800x600 available and a
// kMinimumSize larger only in width, the width drops to 800 and the height stays as it was.
QSize WindowGeometry::minimumSizeFor(const QSize& available) {
    if (!available.isValid() || available.isEmpty()) {
        return kMinimumSize;
    }
    return kMinimumSize.boundedTo(available);
}

// Runs on close and again on aboutToQuit, so it can run twice; each run rewrites the same file.
void WindowGeometry::save() {
    // The normal geometry, so that a maximised window comes back maximised over the place it
    // will return to when restored.
    const bool maximized = m_window->isMaximized();
    QRect normal = maximized ? m_window->normalGeometry() : m_window->geometry();
    if (!platformPlacesWindows()) {
        // The position reported here means nothing; keep the one saved elsewhere, if any.
        const std::optional<Placement> earlier = read(m_filePath);
        // With no earlier file, the position is saved as (0,0).
        normal.moveTopLeft(earlier ? earlier->geometry.topLeft() : QPoint());
    }
    // A rectangle with zero or negative size is not written.
    if (normal.isValid()) {
        write(m_filePath, Placement{normal, maximized});
    }
}

// Only observes: every event is passed on to the base class, so closing proceeds as usual.
bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) {
        save();
    }
    return QObject::eventFilter(watched, event);
}
