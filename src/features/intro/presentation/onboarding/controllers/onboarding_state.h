#pragma once

// The onboarding holder's states; UpdateIndex follows every change of the page shown.
enum class OnboardingState { OnboardingInitial, UpdateIndex };
