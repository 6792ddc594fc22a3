#pragma once

#include <QWidget>

// Stands in for the home screen until it is built; it only marks its place in the stack.
class HomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit HomeScreen(QWidget* parent = nullptr);
};
