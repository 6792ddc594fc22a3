#pragma once

#include <QAbstractButton>

class CustomIcon;
class QLabel;

// A bordered row without fill: an icon at the start and a bold label taking the rest. The whole
// row is one tap target; it takes the keyboard focus and Space or Enter activate it.
class ProfileRow : public QAbstractButton {
    Q_OBJECT

public:
    ProfileRow(const QString& icon, const QString& label, QWidget* parent = nullptr);

    CustomIcon* iconWidget() const { return m_icon; }
    QLabel* labelWidget() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CustomIcon* m_icon;
    QLabel* m_label;
};
