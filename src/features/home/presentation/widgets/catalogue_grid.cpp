/*
 * Shows the catalogue as a table view with equal stretched columns and fixed-height rows. The data
 * comes from a CatalogueGridModel built on the count and card callbacks, and the painting from a
 * CatalogueCardDelegate that shares the CardPictureCache made here. Mouse presses and releases and
 * key presses become two signals, cardActivated and cardActionTriggered. Hit tests use the
 * delegate's card and action rectangles, so a tap in a gap, or one that crosses between card and
 * action, does nothing. m_showFocus decides whether the ring is drawn, and accessibility reads
 * cards and actions through the public methods and focus events.
 */
#include "features/home/presentation/widgets/catalogue_grid.h"

#include "core/shared/widgets/focus_ring.h"
#include "core/shared/widgets/tap_target.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "features/home/presentation/widgets/card_picture_cache.h"
#include "features/home/presentation/widgets/catalogue_card_delegate.h"
#include "features/home/presentation/widgets/catalogue_grid_accessible.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

// The delegate is handed m_pictures, so that member must already be set when the delegate is
// built.
CatalogueGrid::CatalogueGrid(const CatalogueListOptions& options, std::function<qsizetype()> count,
                             std::function<CatalogueCard(qsizetype)> card, QWidget* parent)
    : QTableView(parent),
      m_model(new CatalogueGridModel(options.columns, std::move(count), std::move(card), this)),
      m_pictures(new CardPictureCache(this)),
      m_delegate(new CatalogueCardDelegate(options, m_pictures, this)) {
    setObjectName(QStringLiteral("catalogueGrid"));
    CatalogueGridAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    // Nothing is selected or edited, but the current index still moves with the keys and drives
    // the focus ring, the action key and opening a card.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of stepping from cell to cell.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(AppSize::height(24));
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Base, AppColors::white());
    background.setColor(QPalette::Window, AppColors::white());
    setPalette(background);

    // Every column the same width, whatever the window's width; every row the card's height
    // and the gap under it.
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the card height plus gapDown, rounded. The delegate takes gapDown back
    // off, so a card keeps the height it was given.
    verticalHeader()->setDefaultSectionSize(
        qRound(AppSize::getHeight(options.cardHeight) + CatalogueCardDelegate::gapDown()));
    // The model comes last: sizing headers that already hold thousands of sections walks them all.
    setModel(m_model);
    setItemDelegate(m_delegate);

    // Any picture that arrives repaints the whole viewport, not only the cards that show it.
    connect(m_pictures, &CardPictureCache::pictureReady, viewport(), qOverload<>(&QWidget::update));
}

CatalogueGrid::~CatalogueGrid() = default;

QRect CatalogueGrid::cardRect(qsizetype record) const {
    const QModelIndex index = m_model->indexOf(record);
    if (!index.isValid()) {
        return {};
    }
    // The result is in viewport coordinates; a record without a cell gives an empty rectangle.
    return m_delegate->cardRect(visualRect(index)).toRect();
}

QRect CatalogueGrid::actionRect(qsizetype record) const {
    const QModelIndex index = m_model->indexOf(record);
    // A record with no action gets an empty rectangle, so contains() tests against it fail.
    if (!index.isValid() || !m_model->cardAt(record).action) {
        return {};
    }
    return m_delegate->actionRect(m_delegate->cardRect(visualRect(index)), layoutDirection())
        .toRect();
}

// The action is read from the model fresh on each call, so callers see its current progress and
// state.
std::optional<CatalogueCardAction> CatalogueGrid::cardAction(qsizetype record) const {
    return m_model->cardAt(record).action;
}

void CatalogueGrid::triggerAction(qsizetype record) {
    const std::optional<CatalogueCardAction> action = cardAction(record);
    // A disabled action, one that only shows a state, emits nothing.
    if (action && action->enabled) {
        Q_EMIT cardActionTriggered(record);
    }
}

void CatalogueGrid::activateCard(qsizetype record) {
    // A record outside the model's range is ignored, so a stale accessible press cannot open
    // anything.
    if (record >= 0 && record < m_model->recordCount()) {
        Q_EMIT cardActivated(record);
    }
}

void CatalogueGrid::refresh() {
    m_model->refresh();
}

void CatalogueGrid::focusInEvent(QFocusEvent* event) {
    // The ring shows only when focus came from the keyboard, as FocusRing judges the reason.
    m_showFocus = FocusRing::fromKeyboard(event->reason());
    QTableView::focusInEvent(event);
}

void CatalogueGrid::keyPressEvent(QKeyEvent* event) {
    // The first key press turns the ring on and repaints, since the ring's state has just changed.
    if (!m_showFocus) {
        m_showFocus = true;
        viewport()->update();
    }
    // With Alt an arrow is a window's command (Alt+Left goes back), not a move between cards:
    // on the first screen, where nothing goes back, it would otherwise move the selection.
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                       event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && (event->modifiers() & Qt::AltModifier)) {
        event->ignore();
        return;
    }
    // This is only the action key, ignoring the keypad flag. The event is accepted even while the
    // key repeats, so a held key never reaches the table, but only the first press triggers the
    // action. A card without an action lets the key fall through.
    if (event->key() == kActionKey &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const qsizetype record = m_model->recordAt(currentIndex());
        if (record >= 0 && cardAction(record)) {
            event->accept();
            if (!event->isAutoRepeat()) {
                triggerAction(record);
            }
            return;
        }
    }
    // The keys that tap a tap target open the current card.
    if (TapTarget::isTapKey(event->key())) {
        const qsizetype record = m_model->recordAt(currentIndex());
        if (record >= 0 && !event->isAutoRepeat()) {
            event->accept();
            activateCard(record);
            return;
        }
    }
    // Every other key, including the arrow keys, is left to the table's own navigation.
    QTableView::keyPressEvent(event);
}

qsizetype CatalogueGrid::recordUnder(const QPointF& position) const {
    const QModelIndex index = indexAt(position.toPoint());
    const qsizetype record = m_model->recordAt(index);
    // The cell includes the gap around the card, so the position must also fall inside the card's
    // rectangle; a point in the gap gives -1.
    if (record < 0 || !m_delegate->cardRect(visualRect(index)).contains(position)) {
        return -1;
    }
    return record;
}

void CatalogueGrid::mousePressEvent(QMouseEvent* event) {
    // A mouse press hides the focus ring until the next key press.
    m_showFocus = false;
    // Only the left button starts a tap; any other button records -1, so its release opens
    // nothing.
    m_pressed = event->button() == Qt::LeftButton ? recordUnder(event->position()) : -1;
    m_pressedAction = m_pressed >= 0 && actionRect(m_pressed).contains(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void CatalogueGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A tap opens the card it began and ended on; a tap in the gap between cards opens nothing.
    const qsizetype record =
        event->button() == Qt::LeftButton ? recordUnder(event->position()) : -1;
    const bool onCard = record >= 0 && record == m_pressed;
    // The action's area is a control of its own: a tap begun and ended there uses it, and opens
    // nothing.
    const bool onAction = onCard && actionRect(record).contains(event->position().toPoint());
    // The press state is read and then cleared before anything is emitted, so each press is used
    // at most once.
    const bool pressedAction = m_pressedAction;
    m_pressed = -1;
    m_pressedAction = false;
    QTableView::mouseReleaseEvent(event);
    // Press and release both on the action use the action; both on the card body open the card. A
    // tap that starts on one and ends on the other does neither.
    if (onAction && pressedAction) {
        triggerAction(record);
    } else if (onCard && !onAction && !pressedAction) {
        activateCard(record);
    }
}

void CatalogueGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Skips the table's own report, whose numbers this list does not have.
    QAbstractItemView::currentChanged(current, previous);
    // The focus move is reported only while assistive technology is active and the grid has focus.
    if (!QAccessible::isActive() || !hasFocus()) {
        return;
    }
    const qsizetype record = m_model->recordAt(current);
    if (record < 0) {
        return;
    }
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The event names the card by its record number, not by the table's row and column.
    focus.setChild(static_cast<int>(record));
    QAccessible::updateAccessibility(&focus);
}
