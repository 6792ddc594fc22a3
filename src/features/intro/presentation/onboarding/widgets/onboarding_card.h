#pragma once

#include "features/intro/data/models/onboarding_model.h"

#include <QWidget>

class ElidedLabel;

// One onboarding page: the drawing, the heading and the body text, centred.
class OnboardingCard : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingCard(const OnboardingModel& page, QWidget* parent = nullptr);

    ElidedLabel* title() const { return m_title; }
    ElidedLabel* description() const { return m_description; }

private:
    ElidedLabel* m_title;
    ElidedLabel* m_description;
};
