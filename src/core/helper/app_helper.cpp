/*
 * Stateless helpers for the focused widget and for turning a name into initials that can be drawn
 * letter by letter.
 */
#include "core/helper/app_helper.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QWidget>

AppHelper::DeviceInfo AppHelper::getDeviceInfo() {
    return DeviceInfo{};
}

void AppHelper::closeKeyboard() {
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

QString AppHelper::getInitialsFromName(const QString& name) {
    // The pattern is compiled once. The Unicode option lets \s match non-ASCII spaces as well.
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    const QStringList words = trimmed.split(kSpaces, Qt::SkipEmptyParts);
    if (words.size() == 1) {
        // Example: "sara" gives "SA". For "Sara Ali Omar" the two-word branch gives "SO", the
        // first and last words' first characters.
        return words.first().left(2).toUpper();
    }
    return (QString(words.first().at(0)) + words.last().at(0)).toUpper();
}

QString AppHelper::separateLetters(const QString& text) {
    // The zero-width non-joiner.
    static constexpr QChar kNonJoiner(0x200C);
    QString separated;
    // Whole letters: a base character with its marks, or a surrogate pair, stays one unit.
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (letters.toNextBoundary() != -1) {
        const qsizetype end = letters.position();
        // Only letters of a joining script (Arabic and the like) need the separation.
        if (!separated.isEmpty() && (separated.back().joiningType() != QChar::Joining_None ||
                                     text.at(start).joiningType() != QChar::Joining_None)) {
            separated += kNonJoiner;
        }
        separated += text.mid(start, end - start);
        start = end;
    }
    return separated;
}
