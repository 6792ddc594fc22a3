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

    // Null until the frame is built: at once, or for a window that opens maximised, when it is
    // first shown at its real size.
    Navigator* navigator() const { return m_navigator; }
    ToastHost* toastHost() const { return m_toastHost; }
    ThemeCubit* themeCubit() const { return m_themeCubit.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Builds the toast host, the navigator and the first screen, once the window's size is known.
    void buildFrame(const QSize& size);
    QCoro::Task<> initializeApp();
    void applyTheme();

    std::shared_ptr<ThemeCubit> m_themeCubit;
    ToastHost* m_toastHost;
    Navigator* m_navigator;
    // Set while a maximised window waits for its first exposure to learn its size.
    bool m_waitsForSize = false;
};
