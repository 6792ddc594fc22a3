#pragma once

#include <QWidget>

// Stands in for the profile screen until it is built.
class ProfileScreen : public QWidget {
    Q_OBJECT

public:
    explicit ProfileScreen(QWidget* parent = nullptr);
};
