#include "features/intro/presentation/splash/screens/splash_screen.h"

#include "core/helper/app_assets.h"
#include "core/helper/app_navigator.h"
#include "core/helper/log_categories.h"

#include <QDebug>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent),
      m_movie(new QMovie(AppAssets::resource(QStringLiteral("assets/gif/orvane.gif")), QByteArray(),
                         this)),
      m_fade(new QVariantAnimation(this)),
      m_routeTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("splashScreen"));
    // The animation is the product's name drawn; it is named so to assistive technology.
    setAccessibleName(QStringLiteral("Orvane"));
    setAutoFillBackground(true);

    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });

    // The file's own frame delays drive the frames; it loops as the file says (for ever).
    m_movie->setCacheMode(QMovie::CacheAll);
    connect(m_movie, &QMovie::frameChanged, this, &SplashScreen::onFrame);
    if (m_movie->isValid()) {
        m_movie->start();
    } else {
        qCWarning(lcUi).noquote() << "Can not load image";
        m_errorPanel = new QLabel(QStringLiteral("Can not load image"), this);
        m_errorPanel->setObjectName(QStringLiteral("splashError"));
        m_errorPanel->setAlignment(Qt::AlignCenter);
        auto* column = new QVBoxLayout(this);
        column->addWidget(m_errorPanel);
    }

    navigateBasedOnState();
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::navigateBasedOnState() {
    // The settings are read now; a change during the pause does not change the choice.
    m_target = SplashRoute::decide();
    if (!m_target) {
        return;
    }
    // A coarse timer may fire up to 5 % early; the next screen must never come before 3 s.
    m_routeTimer->setTimerType(Qt::PreciseTimer);
    m_routeTimer->setSingleShot(true);
    m_routeTimer->setInterval(kRouteDelayMs);
    connect(m_routeTimer, &QTimer::timeout, this, &SplashScreen::route);
    m_routeTimer->start();
}

void SplashScreen::route() {
    // This screen goes away with the rest of the stack.
    switch (*m_target) {
        case SplashRoute::Target::Home:
            AppNavigator::remove(AppRoute::home());
            break;
        case SplashRoute::Target::Onboarding:
            AppNavigator::remove(AppRoute::onboarding());
            break;
        case SplashRoute::Target::SignIn:
            AppNavigator::remove(AppRoute::signIn());
            break;
    }
}

void SplashScreen::onFrame() {
    if (!m_started) {
        m_started = true;
        m_fade->start();
    }
    update();
}

QRect SplashScreen::pictureRect() const {
    const QSize frame = m_movie->currentImage().size();
    if (frame.isEmpty()) {
        return {};
    }
    // At its own size, shrunk to fit a smaller window, never enlarged.
    QSize shown = frame;
    if (frame.width() > width() || frame.height() > height()) {
        shown = frame.scaled(size(), Qt::KeepAspectRatio);
    }
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(rect().center());
    return target;
}

void SplashScreen::paintEvent(QPaintEvent*) {
    if (m_errorPanel || !m_started) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // Fast filtering when the frame is scaled down.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(pictureRect(), m_movie->currentImage());
}
