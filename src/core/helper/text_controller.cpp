/*
 * Stores the edited text and emits textChanged only when the new value differs, so setting the
 * same text again sends no signal.
 */
#include "core/helper/text_controller.h"

void TextController::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    Q_EMIT textChanged(m_text);
}
