/*
 * Fails a missing or empty value with the localized "validators.required" text; anything else
 * passes.
 */
#include "core/validators/app_validators.h"

#include "core/helper/localization.h"

std::optional<QString> AppValidators::required(const std::optional<QString>& value) {
    if (!value || value->isEmpty()) {
        return Localization::text(QStringLiteral("validators.required"));
    }
    return std::nullopt;
}
