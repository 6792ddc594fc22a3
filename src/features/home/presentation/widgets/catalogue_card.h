#pragma once

#include "core/helper/localization.h"

#include <QString>
#include <optional>

// What one catalogue card shows, read from its record; absent fields are empty texts.
struct CatalogueCard {
    QString title;
    // The second line, on cards that have one (empty when its field is absent).
    std::optional<QString> subtitle;
    // The background picture's network address (picture cards only).
    QString image;

    // The name assistive technology reads for the card.
    QString accessibleName() const {
        if (!subtitle || subtitle->isEmpty()) {
            return title;
        }
        // Joined with the display language's comma ("،" in Arabic).
        return Localization::text(QStringLiteral("core.list_join")).arg(title, *subtitle);
    }
};
