#pragma once

#include <QScrollArea>
#include <memory>

// A frameless area whose content takes the full width and scrolls up and down when it does not
// fit; the screens' one way of keeping every control reachable in a small window.
class VerticalScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit VerticalScrollArea(std::unique_ptr<QWidget> content, QWidget* parent = nullptr);
};
