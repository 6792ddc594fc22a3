#pragma once

#include "features/home/presentation/widgets/catalogue_card.h"

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>

class HomeCubit;
class QObject;
class QWidget;

// The parameters of one list screen in the shared catalogue list: what it fetches, how its
// heading reads, how many columns its grid has and how its cards look and open.
struct CatalogueListOptions {
    enum class CardLook {
        TextTile,  // a grey tile with the title and, under it, the subtitle, centred
        Picture,   // the picture as background, the title in a dark band along the bottom
    };
    // How a title longer than `titleLines` ends.
    enum class TitleOverflow { Ellipsis, Cut };

    // The heading's two fixed texts: Arabic when the display language is "ar", else English.
    QString arabicHeading;
    QString englishHeading;
    int columns = 1;
    // Design units.
    double cardHeight = 100;
    CardLook look = CardLook::TextTile;
    // 0: no limit.
    int titleLines = 0;
    TitleOverflow titleOverflow = TitleOverflow::Ellipsis;
    // An empty list shows the empty panel instead of the heading and an empty grid.
    bool emptyPanel = false;
    // Only a success shows the list; any other state shows nothing below the header. Otherwise
    // every state but loading and error shows the list.
    bool listOnlySuccess = false;

    // Starts the screen's fetch on its holder (at creation and on reload).
    std::function<QCoro::Task<>(HomeCubit&)> fetch;
    // The number of records in the holder's list, and the card of one of them.
    std::function<qsizetype(const HomeCubit&)> count;
    std::function<CatalogueCard(const HomeCubit&, qsizetype)> card;
    // Opens the record at an index.
    std::function<void(HomeCubit&, qsizetype)> open;
    // The card's own action (see CatalogueCard::action), on lists whose cards have one; optional.
    std::function<void(HomeCubit&, qsizetype)> act;
    // Connects whatever changes the cards' actions to `changed`, for as long as `context` lives;
    // optional.
    std::function<void(QObject* context, std::function<void()> changed)> watch;
    // Shown above the list in every state (the home screen's welcome header); optional.
    std::function<std::unique_ptr<QWidget>()> header;
};
