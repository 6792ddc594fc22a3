#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>

// The application root: the one window the start-up sequence shows.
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

private:
    QCoro::Task<> initializeApp();
};
