#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <memory>

class Navigator;
class ThemeCubit;
class ToastHost;

// The application root: the window with the toast host around the frame, which owns the one
// navigator. The first screen is always the splash screen.
class MyApp : public QWidget {
    Q_OBJECT

public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    // Clears the update checker's saved settings, readies it and logs the installed and the
    // published version ("null" for an unknown one).
    QCoro::Task<> fetchPlayStoreVersion();

    // True when the installed version is lower than the store's. Throws std::invalid_argument when
    // a part of either version is not a whole number.
    static bool isVersionHigher(const QString& storeVersion, const QString& installedVersion);

    // The window size the program opens with, before the user resizes it.
    static QSize initialWindowSize();

    Navigator* navigator() const { return m_navigator; }
    ToastHost* toastHost() const { return m_toastHost; }
    ThemeCubit* themeCubit() const { return m_themeCubit.get(); }

private:
    QCoro::Task<> initializeApp();
    void applyTheme();

    std::shared_ptr<ThemeCubit> m_themeCubit;
    ToastHost* m_toastHost;
    Navigator* m_navigator;
};
