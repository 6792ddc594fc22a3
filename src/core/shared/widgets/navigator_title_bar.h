#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The title bar of a pushed screen: a back control at the start and the screen's title.
class NavigatorTitleBar : public QWidget {
    Q_OBJECT

public:
    // A screen with this property set to true gets its title centred rather than at the start.
    static constexpr const char* kCentredTitle = "orvaneCentredTitle";

    explicit NavigatorTitleBar(const QString& title, QWidget* parent = nullptr);

    void setTitleCentred(bool centred);

    QToolButton* backButton() const { return m_back; }
    // True while the back control has the focus and the keyboard brought it there.
    bool backShowsFocusRing() const;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_back;
    QLabel* m_title;
    QWidget* m_balance = nullptr;
    bool m_backRing = false;
};
