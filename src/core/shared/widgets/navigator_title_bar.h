#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The title bar of a pushed screen: a back control at the start and the screen's title, at the
// start or centred across the whole bar.
class NavigatorTitleBar : public QWidget {
    Q_OBJECT

public:
    NavigatorTitleBar(const QString& title, bool centred, QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* m_back;
    QLabel* m_title;
};
