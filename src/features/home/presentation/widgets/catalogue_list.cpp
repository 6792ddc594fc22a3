#include "features/home/presentation/widgets/catalogue_list.h"

#include "core/helper/keyboard_use.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_empty.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/loading_widget.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/widgets/catalogue_card_delegate.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/repositories.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

CatalogueList::CatalogueList(CatalogueListOptions options, QWidget* parent)
    : QWidget(parent),
      m_options(std::move(options)),
      m_cubit(makeHolder<HomeCubit>(Repositories::home())),
      m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("catalogueList"));
    m_cubit->provideTo(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (m_options.header) {
        std::unique_ptr<QWidget> header = m_options.header();
        header->setParent(this);
        m_header = header.release();
        m_column->addWidget(m_header);
        setFocusProxy(m_header);
    }
    connect(m_cubit.get(), &StateHolderBase::stateEmitted, this, &CatalogueList::redraw);
    // The fetch emits its loading state before it first waits, so the first drawing is already
    // the loading panel.
    m_options.fetch(*m_cubit);
}

CatalogueList::~CatalogueList() {
    // A request still in flight keeps the holder alive; its later emissions are refused.
    m_cubit->close();
    // The grid reads the holder's list; it goes before the holder is let go.
    delete m_body.data();
}

QString CatalogueList::heading(const CatalogueListOptions& options) {
    return Localization::languageCode() == QLatin1String("ar") ? options.arabicHeading
                                                               : options.englishHeading;
}

CatalogueList::Panel CatalogueList::panelFor() const {
    switch (m_cubit->state()) {
        case HomeState::SubjectLoading:
            return Panel::Loading;
        case HomeState::SubjectError:
            return Panel::Error;
        case HomeState::SubjectSuccess:
            break;
        default:
            if (m_options.listOnlySuccess) {
                return Panel::Nothing;
            }
            break;
    }
    if (m_options.emptyPanel && m_options.count(*m_cubit) == 0) {
        return Panel::Empty;
    }
    return Panel::List;
}

void CatalogueList::redraw() {
    const Panel panel = panelFor();
    if (panel == m_panel) {
        // The same panel stays (a progress report on the lessons screen): the list is read again
        // in place, keeping its scroll position and keyboard place.
        if (m_grid) {
            m_grid->refresh();
        }
        return;
    }
    m_panel = panel;
    const bool hadFocus =
        hasFocus() || (m_body && m_body->isAncestorOf(QApplication::focusWidget()));
    if (m_body) {
        // Not deleted at once: the reload signal of the error panel may be what got us here.
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_grid = nullptr;
    std::unique_ptr<QWidget> body = makeBody(panel);
    m_body = body.release();
    m_body->setParent(this);
    m_column->addWidget(m_body, 1);
    m_body->show();
    if (m_grid) {
        setFocusProxy(m_grid);
    } else {
        setFocusProxy(m_header);
    }
    if (hadFocus) {
        // A new focus proxy takes the focus without telling it; taken back and given again, it
        // arrives with its reason, and shows its ring when the keyboard opened the screen.
        if (QWidget* focused = QApplication::focusWidget();
            focused != nullptr && isAncestorOf(focused)) {
            focused->clearFocus();
        }
        setFocus(KeyboardUse::focusReason());
    }
}

std::unique_ptr<QWidget> CatalogueList::makeBody(Panel panel) {
    switch (panel) {
        case Panel::Loading:
            return std::make_unique<LoadingWidget>();
        case Panel::Error: {
            auto error = std::make_unique<CustomError>();
            connect(error.get(), &CustomError::reloadRequested, this,
                    [this] { m_options.fetch(*m_cubit); });
            return error;
        }
        case Panel::Empty:
            return std::make_unique<CustomEmpty>();
        case Panel::List:
            return makeList();
        case Panel::Nothing:
            break;
    }
    auto nothing = std::make_unique<QWidget>();
    nothing->setObjectName(QStringLiteral("catalogueNothing"));
    return nothing;
}

std::unique_ptr<QWidget> CatalogueList::makeList() {
    auto list = std::make_unique<QWidget>();
    list->setObjectName(QStringLiteral("catalogueListBody"));
    const double half = CatalogueCardDelegate::gapAcross() / 2;

    auto* title = new QLabel(heading(m_options), list.get());
    title->setObjectName(QStringLiteral("catalogueHeading"));
    title->setFont(AppTheme::font(AppSize::getSize(20), QFont::Bold));
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    title->setWordWrap(true);
    title->setContentsMargins(qRound(half), 0, qRound(half), 0);

    const HomeCubit* cubit = m_cubit.get();
    const CatalogueListOptions& options = m_options;
    auto* grid = new CatalogueGrid(
        m_options, [cubit, &options] { return options.count(*cubit); },
        [cubit, &options](qsizetype record) { return options.card(*cubit, record); }, list.get());
    grid->setAccessibleName(title->text());
    connect(grid, &CatalogueGrid::cardActivated, this,
            [this](qsizetype record) { m_options.open(*m_cubit, record); });
    if (m_options.act) {
        connect(grid, &CatalogueGrid::cardActionTriggered, this,
                [this](qsizetype record) { m_options.act(*m_cubit, record); });
    }
    if (m_options.watch) {
        m_options.watch(grid, [grid] { grid->refresh(); });
    }
    m_grid = grid;

    auto* column = new QVBoxLayout(list.get());
    // The grid's cells carry half a gap at each side; the list adds the other half.
    column->setContentsMargins(qRound(half), AppSize::height(16), qRound(half), 0);
    column->setSpacing(AppSize::height(16));
    column->addWidget(title);
    column->addWidget(grid, 1);
    return list;
}
