#pragma once

#include <QList>
#include <QString>

// One onboarding page: its drawing, heading and body text.
struct OnboardingModel {
    QString title;
    QString image;
    QString description;

    // The three pages, in order. Fixed Arabic texts, the same in every language.
    static QList<OnboardingModel> pages();
};
