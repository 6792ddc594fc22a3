#pragma once

#include <QWidget>

// The notice that takes the place of a catalogue screen's content while there is no connection.
class NoInternetScreen : public QWidget {
    Q_OBJECT

public:
    explicit NoInternetScreen(QWidget* parent = nullptr);
};
