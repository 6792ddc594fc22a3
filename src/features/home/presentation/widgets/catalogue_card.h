#pragma once

#include "core/helper/localization.h"

#include <QString>
#include <optional>

// A small action drawn at the trailing side of a card (a lesson's download): what it reads and
// what assistive technology calls it.
struct CatalogueCardAction {
    QString label;
    QString accessibleName;
    // The share done, drawn as a fill; -1 when nothing is under way.
    int percent = -1;
    // False when it only shows a state and a tap does nothing.
    bool enabled = true;
};

// What one catalogue card shows, read from its record; absent fields are empty texts.
struct CatalogueCard {
    QString title;
    // The second line, on cards that have one (empty when its field is absent).
    std::optional<QString> subtitle;
    // The background picture's network address (picture cards only).
    QString image;
    // On the cards of lists that offer one (text tiles only).
    std::optional<CatalogueCardAction> action = std::nullopt;

    // The name assistive technology reads for the card.
    QString accessibleName() const {
        if (!subtitle || subtitle->isEmpty()) {
            return title;
        }
        // Joined with the display language's comma ("،" in Arabic).
        return Localization::text(QStringLiteral("core.list_join")).arg(title, *subtitle);
    }
};
