#pragma once

#include <QWidget>

// The dimmed layer of a dialog route. It swallows every tap around the dialog (tapping it does not
// close the dialog), keeps the keyboard focus inside it and keeps the content centred.
class DialogBarrier : public QWidget {
    Q_OBJECT

public:
    explicit DialogBarrier(std::unique_ptr<QWidget> content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeContent();

    QWidget* m_content;
};
