#pragma once

#include "features/home/presentation/widgets/catalogue_list_options.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "features/home/presentation/widgets/catalogue_grid.h"
class HomeCubit;
class QVBoxLayout;

// The content of a catalogue list screen. It makes the screen's own HomeCubit over a new
// repository, provides it to itself, starts the fetch at once and draws by the kind of the
// holder's latest state: the loading panel, the error panel (whose reload fetches again), or the
// heading over the grid of cards. The holder is closed when the content goes, so a late result
// is dropped.
class CatalogueList : public QWidget {
    Q_OBJECT

public:
    enum class Panel { Nothing, Loading, Error, Empty, List };

    explicit CatalogueList(CatalogueListOptions options, QWidget* parent = nullptr);
    ~CatalogueList() override;

    HomeCubit* cubit() const { return m_cubit.get(); }
    Panel panel() const { return m_panel; }
    // The panel widget now shown under the header, or null.
    QWidget* body() const { return m_body; }
    QWidget* header() const { return m_header; }
    // The grid while the list is shown, else null.
    CatalogueGrid* grid() const { return m_grid; }

    // The heading for the display language.
    static QString heading(const CatalogueListOptions& options);

private:
    Panel panelFor() const;
    void redraw();
    std::unique_ptr<QWidget> makeBody(Panel panel);
    std::unique_ptr<QWidget> makeList();

    CatalogueListOptions m_options;
    std::shared_ptr<HomeCubit> m_cubit;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_body;
    QPointer<CatalogueGrid> m_grid;
    Panel m_panel = Panel::Nothing;
};
