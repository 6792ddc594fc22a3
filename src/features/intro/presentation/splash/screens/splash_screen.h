#pragma once

#include "features/intro/presentation/splash/controllers/splash_route.h"

#include <QWidget>
#include <optional>

class QLabel;
class QMovie;
class QTimer;
class QVariantAnimation;

// The first screen of every start: the animated logo, then, three seconds after the screen was
// made, the whole stack is replaced by the screen the settings call for.
class SplashScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRouteDelayMs = 3000;
    static constexpr int kFadeMs = 300;

    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    QMovie* movie() const { return m_movie; }
    double opacity() const { return m_opacity; }
    // The chosen target, read when the screen was made; nothing when the settings were unusable.
    std::optional<SplashRoute::Target> target() const { return m_target; }
    // Where the current frame is drawn.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void navigateBasedOnState();
    void route();
    void onFrame();

    QMovie* m_movie;
    QVariantAnimation* m_fade;
    QTimer* m_routeTimer;
    QLabel* m_errorPanel = nullptr;
    double m_opacity = 0;
    bool m_started = false;
    std::optional<SplashRoute::Target> m_target;
};
