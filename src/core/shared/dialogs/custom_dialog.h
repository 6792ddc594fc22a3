#pragma once

#include <QWidget>
#include <memory>

class QScrollArea;
class QVBoxLayout;

// The frame of the program's dialogs: a white rounded card as wide as the window allows, its
// children in one column that scrolls when taller than the window. It has no buttons of its own;
// the caller adds them and closes the dialog with AppNavigator::pop().
class CustomDialog : public QWidget {
    Q_OBJECT

public:
    explicit CustomDialog(QWidget* parent = nullptr);

    void addChild(std::unique_ptr<QWidget> child, Qt::Alignment alignment = {});
    void addSpacing(int height);
    QVBoxLayout* column() const { return m_column; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_inner;
    QVBoxLayout* m_column;
    QScrollArea* m_scroll;
};
