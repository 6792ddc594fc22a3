#pragma once

#include <QColor>
#include <QFrame>

class ElidedLabel;
class QToolButton;

// One self-closing notice: a title in white on a coloured card, with a close button that is always
// shown. It deletes itself when it closes.
class ToastNotice : public QFrame {
    Q_OBJECT

public:
    static constexpr int kLifetimeMs = 3000;

    ToastNotice(const QString& message, const QColor& background, QWidget* parent = nullptr);

    QString message() const;
    QColor background() const { return m_background; }
    QToolButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void dismiss();

    QColor m_background;
    ElidedLabel* m_label;
    QToolButton* m_close;
    bool m_dismissed = false;
};
