#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The title bar that slides over the top of the video in the wide layout: a back arrow and the
// lesson's name in white over a shade that fades downwards, laid out right to left, and an
// optional action at its end.
class VideoAppBar : public QWidget {
    Q_OBJECT

public:
    explicit VideoAppBar(const QString& title, QWidget* parent = nullptr);

    static constexpr int kHeight = 56;

    QToolButton* backButton() const { return m_back; }
    // Places `action` (a Tab stop) at the bar's end, after the title; the bar takes it over.
    void setAction(QWidget* action);
    QWidget* action() const { return m_action; }
    QLabel* titleLabel() const { return m_title; }
    // The title as drawn: one line, cut with an ellipsis when too long.
    QString shownTitle() const;
    // True while the back control holds the keyboard focus and it came from the keyboard.
    bool backShowsFocusRing() const;

Q_SIGNALS:
    void backRequested();
    // The keyboard focus came into the bar (true) or left it (false).
    void focusHeld(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle();

    QString m_fullTitle;
    QToolButton* m_back;
    QLabel* m_title;
    QWidget* m_action = nullptr;
    bool m_backRing = false;
};
