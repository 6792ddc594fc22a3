#pragma once

#include <QWidget>

// The panel shown when a fetched list is empty.
class CustomEmpty : public QWidget {
    Q_OBJECT

public:
    explicit CustomEmpty(QWidget* parent = nullptr);
};
