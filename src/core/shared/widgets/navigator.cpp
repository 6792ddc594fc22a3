/*
 * Keeps a stack of routes, screens and dialogs, each on its own page stacked inside this widget,
 * and slides pages in from the trailing edge and back out to it. push, replaceAll and showDialog
 * add routes. pop, goBack and the back keys or back mouse button remove the top route, return the
 * focus to its opener, emit routesChanged and complete its RouteCompletion. Screens covered by a
 * new page stay shown until its slide-in ends; settle then hides them and deletes the pages
 * replaceAll left behind. An application-wide event filter turns the back button, the Back key and
 * Alt+Left into a queued back request.
 */
#include "core/shared/widgets/navigator.h"

#include "core/helper/keyboard_use.h"
#include "core/shared/widgets/dialog_barrier.h"
#include "core/shared/widgets/navigator_accessible.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/shared/widgets/route_completion.h"
#include "core/style/app_colors.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

// The comma operator calls NavigatorAccessible::install() before the QWidget base is constructed.
Navigator::Navigator(QWidget* parent) : QWidget((NavigatorAccessible::install(), parent)) {
    setObjectName(QStringLiteral("navigator"));
    // No focus of its own: it would be a Tab stop that shows nothing. Keys the screens leave
    // still reach it from the focused screen.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    KeyboardUse::install();
    // The filter covers the whole application so back works whichever widget has the input;
    // eventFilter keeps only this window's events.
    qApp->installEventFilter(this);
    // A dialog that comes or goes changes which pages assistive technology can reach.
    connect(this, &Navigator::routesChanged, this, [this] {
        if (QAccessible::isActive()) {
            QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reordered);
        }
    });
}

QWidget* Navigator::focusedControl() const {
    QWidget* focused = QApplication::focusWidget();
    // Only a focus inside the navigator counts, so a control in another window is never recorded
    // as an opener.
    return focused != nullptr && isAncestorOf(focused) ? focused : nullptr;
}

void Navigator::restoreFocus(QWidget* opener) {
    QWidget* top = topContent();
    if (top == nullptr) {
        return;
    }
    const QWidget* page = m_routes.back().page;
    // The opener gets the focus back only while it is still on the top page, enabled and visible
    // there; otherwise the top content takes it.
    if (opener != nullptr && page != nullptr && page->isAncestorOf(opener) && opener->isEnabled() &&
        opener->isVisibleTo(page)) {
        opener->setFocus(KeyboardUse::focusReason());
        return;
    }
    top->setFocus(KeyboardUse::focusReason());
}

void Navigator::focusArrival(QWidget* content) {
    const Qt::FocusReason reason = KeyboardUse::focusReason();
    // A screen that names its first control (a focus proxy) has said where to start.
    if (content->focusProxy() == nullptr) {
        // Else its first Tab stop: the focus chain runs in reading order.
        for (QWidget* w = content->nextInFocusChain(); w != nullptr && w != content;
             w = w->nextInFocusChain()) {
            // Only enabled, visible Tab stops inside the screen qualify; the loop ends when the
            // chain comes back round to the screen.
            if (content->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                w->isVisibleTo(content) && w->isEnabled()) {
                w->setFocus(reason);
                return;
            }
        }
    }
    // With a focus proxy, Qt passes this focus on to the named control; with no Tab stop found,
    // the screen itself holds the focus.
    content->setFocus(reason);
}

Navigator::~Navigator() {
    qApp->removeEventFilter(this);
    // Whoever still waits for a route must not wait for ever.
    std::vector<std::shared_ptr<RouteCompletion>> pending;
    for (const Route& route : m_routes) {
        pending.push_back(route.completion);
    }
    m_routes.clear();
    completeAll(std::move(pending));
}

void Navigator::completeAll(std::vector<std::shared_ptr<RouteCompletion>> completions) {
    for (const auto& completion : completions) {
        completion->complete();
    }
}

std::shared_ptr<RouteCompletion> Navigator::push(std::unique_ptr<QWidget> screen) {
    // The first screen gets no title bar and so no back; every later screen gets both.
    const bool withBack = topScreenIndex() >= 0;
    return addScreen(std::move(screen), withBack);
}

std::shared_ptr<RouteCompletion> Navigator::replaceAll(std::unique_ptr<QWidget> screen) {
    std::vector<std::shared_ptr<RouteCompletion>> dropped;
    for (Route& route : m_routes) {
        dropped.push_back(route.completion);
        if (route.page) {
            if (route.dialog) {
                // A dialog vanishes at once; screens stay painted under the incoming page.
                route.page->hide();
                route.page->deleteLater();
            } else {
                // The page is kept painted until the new page's slide-in ends, and discardLeaving
                // then deletes it.
                m_leaving.push_back(route.page);
            }
        }
    }
    m_routes.clear();
    auto completion = addScreen(std::move(screen), false);
    // Completed last: a resumed waiter may navigate again and must see the new stack.
    completeAll(std::move(dropped));
    return completion;
}

std::shared_ptr<RouteCompletion> Navigator::addScreen(std::unique_ptr<QWidget> screen,
                                                      bool withBack) {
    // Each screen sits on an opaque white page, so the pages below do not show through while it
    // slides over them.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("navigatorPage"));
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, AppColors::white());
    page->setPalette(palette);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    NavigatorTitleBar* bar = nullptr;
    if (withBack) {
        bar = new NavigatorTitleBar(screen->windowTitle(), page);
        // A screen asks for a centred title through its kCentredTitle property.
        bar->setTitleCentred(screen->property(NavigatorTitleBar::kCentredTitle).toBool());
        connect(bar, &NavigatorTitleBar::backRequested, this, &Navigator::requestBack);
        column->addWidget(bar);
    }
    // From here the page's layout parents the screen, and Qt's ownership takes over.
    QWidget* content = screen.release();
    column->addWidget(content, 1);

    Route route;
    // This is read before the new page takes the focus, so it names the control on the screen
    // being covered.
    route.opener = focusedControl();
    route.page = page;
    route.content = content;
    route.bar = bar;
    route.hasBack = withBack;
    route.completion = std::make_shared<RouteCompletion>();
    m_routes.push_back(route);

    // The page is sized to fill the navigator and raised; slide then moves it to the trailing edge
    // and animates it back in.
    page->setGeometry(rect());
    page->show();
    page->raise();
    focusArrival(content);
    slide(page, true);
    Q_EMIT routesChanged();
    return route.completion;
}

void Navigator::showDialog(std::unique_ptr<QWidget> content) {
    QWidget* opener = focusedControl();
    QWidget* inner = content.get();
    // The barrier takes ownership of the content; inner still points at it for the focus and the
    // route.
    auto* barrier = new DialogBarrier(std::move(content), this);
    barrier->setGeometry(rect());
    barrier->show();
    barrier->raise();
    // A dialog appears at once, with no slide, and the screens under it stay shown.
    inner->setFocus(KeyboardUse::focusReason());

    Route route;
    route.opener = opener;
    route.page = barrier;
    route.content = inner;
    route.dialog = true;
    route.completion = std::make_shared<RouteCompletion>();
    m_routes.push_back(route);
    Q_EMIT routesChanged();
}

void Navigator::pop() {
    // The root route is never popped, so the stack keeps at least one page.
    if (m_routes.size() <= 1) {
        return;
    }
    Route route = m_routes.back();
    m_routes.pop_back();
    // The routes that the popped one covered are painted again before it moves away.
    for (int i = topScreenIndex(); i >= 0 && i < routeCount(); ++i) {
        if (m_routes[i].page) {
            m_routes[i].page->show();
        }
    }
    if (route.page) {
        if (route.dialog) {
            route.page->hide();
            route.page->deleteLater();
        } else {
            // The page is raised above the pages just shown, so it stays on top while it slides
            // out.
            route.page->raise();
            slide(route.page, false);
        }
    }
    restoreFocus(route.opener);
    Q_EMIT routesChanged();
    // Focus and routesChanged come first, so a waiter resumed here sees the updated stack and may
    // navigate again at once.
    route.completion->complete();
}

bool Navigator::canGoBack() const {
    // Back never closes a dialog that is on top, and the root screen has no back.
    return !m_routes.empty() && !m_routes.back().dialog && m_routes.back().hasBack;
}

void Navigator::goBack() {
    if (canGoBack()) {
        pop();
    }
}

void Navigator::requestBack() {
    // The back runs later through the event queue; if the top content changed or was deleted by
    // then, the request is dropped, so two quick requests pop only one screen.
    QPointer<QWidget> top = topContent();
    QMetaObject::invokeMethod(
        this,
        [this, top] {
            if (top && topContent() == top) {
                goBack();
            }
        },
        Qt::QueuedConnection);
}

QWidget* Navigator::modalPage() const {
    // The search starts at the top, so the most recent dialog wins.
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if (it->dialog) {
            return it->page;
        }
    }
    return nullptr;
}

QList<QWidget*> Navigator::pages() const {
    QList<QWidget*> pages;
    for (const Route& route : m_routes) {
        if (route.page) {
            pages << route.page;
        }
    }
    return pages;
}

bool Navigator::hasDialog() const {
    for (const Route& route : m_routes) {
        if (route.dialog) {
            return true;
        }
    }
    return false;
}

QWidget* Navigator::topContent() const {
    return m_routes.empty() ? nullptr : m_routes.back().content.data();
}

QWidget* Navigator::currentScreen() const {
    const int index = topScreenIndex();
    return index < 0 ? nullptr : m_routes[index].content.data();
}

bool Navigator::contains(const QWidget* screen) const {
    for (const Route& route : m_routes) {
        if (route.content == screen) {
            return true;
        }
    }
    return false;
}

void Navigator::setTitleBarShown(const QWidget* screen, bool shown) {
    for (const Route& route : m_routes) {
        if (route.content == screen && route.bar) {
            route.bar->setVisible(shown);
        }
    }
}

int Navigator::topScreenIndex() const {
    // Dialogs are skipped, so a screen under a dialog still counts as the top screen; the result
    // is -1 only when there is no screen at all.
    for (int i = routeCount() - 1; i >= 0; --i) {
        if (!m_routes[i].dialog) {
            return i;
        }
    }
    return -1;
}

void Navigator::slide(QWidget* page, bool in) {
    // Pages come from the trailing edge and leave towards it: the right in left-to-right, the
    // left in right-to-left.
    const int offscreen = layoutDirection() == Qt::RightToLeft ? -width() : width();
    auto* animation = new QPropertyAnimation(page, "pos", page);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(in ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    animation->setStartValue(in ? QPoint(offscreen, 0) : QPoint(0, 0));
    animation->setEndValue(in ? QPoint(0, 0) : QPoint(offscreen, 0));
    if (in) {
        page->move(offscreen, 0);
        // Only a page that is still the top screen when its slide ends settles the stack; a page
        // that was covered or removed in the meantime leaves that to the later slide.
        connect(animation, &QPropertyAnimation::finished, this, [this, page = QPointer(page)] {
            if (page && topScreenIndex() >= 0 && m_routes[topScreenIndex()].page == page) {
                settle();
            }
        });
    } else {
        // The page is the connection's context, so the connection is dropped if the page is
        // deleted first.
        connect(animation, &QPropertyAnimation::finished, page, [page] {
            page->hide();
            page->deleteLater();
        });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::settle() {
    discardLeaving();
    const int top = topScreenIndex();
    // Only the routes below the top screen are hidden; dialogs above it stay as they are.
    for (int i = 0; i < top; ++i) {
        if (m_routes[i].page) {
            m_routes[i].page->hide();
        }
    }
}

void Navigator::discardLeaving() {
    for (const QPointer<QWidget>& page : m_leaving) {
        if (page) {
            page->hide();
            page->deleteLater();
        }
    }
    m_leaving.clear();
}

void Navigator::resizeEvent(QResizeEvent*) {
    for (const Route& route : m_routes) {
        if (route.page) {
            route.page->resize(size());
        }
    }
    // Leaving pages are resized as well, because they stay visible under the incoming page until
    // it settles.
    for (const QPointer<QWidget>& page : m_leaving) {
        if (page) {
            page->resize(size());
        }
    }
}

void Navigator::keyPressEvent(QKeyEvent* event) {
    // Escape only when the focused control leaves it: a field or the player may use it first.
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    if (escape && canGoBack()) {
        requestBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    // Only mouse presses, releases, double clicks and key presses are examined; every other event
    // passes straight through.
    if (!mouse && type != QEvent::KeyPress) {
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Events from other windows, or while this widget is hidden or back is not possible, pass on
    // untouched.
    if (widget == nullptr || widget->window() != window() || !isVisible() || !canGoBack()) {
        return false;
    }
    if (mouse) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) {
            return false;
        }
        // Back on the release, as on a browser; the press is taken too, so no control acts on it.
        if (type == QEvent::MouseButtonRelease) {
            requestBack();
        }
        return true;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, so Alt with the keypad's Left arrow also counts.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // The Back key alone, or Alt+Left, means back; any other modifier lets the key through.
    const bool back = (key->key() == Qt::Key_Back && modifiers == Qt::NoModifier) ||
                      (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier);
    if (!back) {
        return false;
    }
    // Held down, it goes back one screen, not through the whole stack.
    if (!key->isAutoRepeat()) {
        requestBack();
    }
    return true;
}
