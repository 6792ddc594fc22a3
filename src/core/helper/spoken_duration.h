#pragma once

#include <QString>

// A length of time in words, in the display language, for assistive technology: "1 hour
// 2 minutes 5 seconds", "دقيقتان و5 ثوانٍ". Parts that are zero are left out; no time at all is
// "0 seconds". Each count takes the plural form that its language gives it.
class SpokenDuration {
public:
    SpokenDuration() = delete;

    static QString text(qint64 ms);

    // The plural form of `count` in a language: "zero", "one", "two", "few", "many" or "other",
    // as the table's keys name them (every table holds all six; English uses "one" and "other").
    static QString pluralForm(const QString& languageCode, qint64 count);
};
