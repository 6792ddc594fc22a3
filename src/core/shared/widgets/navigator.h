#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

// Kept out of this header: moc cannot parse <coroutine>.
class RouteCompletion;
class NavigatorTitleBar;

// The application frame's stack of routes: screens, and dialogs over them. A pushed screen slides
// in from the trailing edge; the screens it covers stay alive with their state. Every route has a
// completion that finishes when the route leaves the stack, for whatever reason.
class Navigator : public QWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // Pushes a screen route; screens pushed over another screen get a title bar with a back
    // control (the title is the screen's windowTitle()).
    std::shared_ptr<RouteCompletion> push(std::unique_ptr<QWidget> screen);
    // Pushes a screen route and drops every other route, dialogs included.
    std::shared_ptr<RouteCompletion> replaceAll(std::unique_ptr<QWidget> screen);
    // Pops the topmost route, a dialog or a screen. The last route is never popped: the window
    // would be left empty.
    void pop();
    // Shows a modal dialog route over a dimmed barrier that ignores taps.
    void showDialog(std::unique_ptr<QWidget> content);

    // True when the topmost route is a screen with a back control.
    bool canGoBack() const;
    // The back control's action: pops the topmost screen when it has a back control.
    void goBack();
    // Goes back once the event being handled is over: a key or button that goes back is handled
    // inside the screen it closes, which must not be torn down under its own event. Does nothing
    // if the top route has changed by then.
    void requestBack();

    int routeCount() const { return static_cast<int>(m_routes.size()); }
    bool hasDialog() const;
    // The page of the topmost dialog route (its barrier), or null: everything under it is out of
    // reach while it is open.
    QWidget* modalPage() const;
    // The route pages (screens and dialog barriers), bottom first.
    QList<QWidget*> pages() const;
    // The content of the topmost route (a screen or a dialog's content), or null.
    QWidget* topContent() const;
    // The topmost screen (dialogs skipped), or null.
    QWidget* currentScreen() const;
    // True while `screen` is the content of a route on the stack.
    bool contains(const QWidget* screen) const;
    // Shows or hides the title bar of the route holding `screen`, for screens that draw their own
    // bar in some layouts. Screens without a title bar are left alone.
    void setTitleBarShown(const QWidget* screen, bool shown);

    static constexpr int kSlideMs = 300;

Q_SIGNALS:
    // The stack changed: a route came or went.
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Alt+Left, the keyboard's Back key and the mouse's back button go back from anywhere in the
    // window, before the control under them sees them (a tile takes every mouse button).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        QPointer<QWidget> page;     // what the navigator positions: a screen page or a barrier
        QPointer<QWidget> content;  // the screen or the dialog's content
        QPointer<NavigatorTitleBar> bar;
        // The control that had the keyboard focus when this route came; it gets it back when the
        // route leaves, so a keyboard user goes on from where they were.
        QPointer<QWidget> opener;
        bool dialog = false;
        bool hasBack = false;
        std::shared_ptr<RouteCompletion> completion;
    };

    std::shared_ptr<RouteCompletion> addScreen(std::unique_ptr<QWidget> screen, bool withBack);
    void slide(QWidget* page, bool in);
    // Hides the pages under the topmost screen once nothing moves; covered screens keep their
    // widgets and state, they are only not painted.
    void settle();
    void discardLeaving();
    int topScreenIndex() const;
    // The focused control inside the stack, if any.
    QWidget* focusedControl() const;
    // Gives the focus back to `opener` when it is still on the top route and shown, else to the
    // top route's content.
    void restoreFocus(QWidget* opener);
    // Gives an arriving screen's first control the focus, so the keyboard starts there.
    void focusArrival(QWidget* content);
    static void completeAll(std::vector<std::shared_ptr<RouteCompletion>> completions);

    std::vector<Route> m_routes;
    // Pages that have left the stack but stay painted under an incoming page until it settles.
    std::vector<QPointer<QWidget>> m_leaving;
};
