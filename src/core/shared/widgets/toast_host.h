#pragma once

#include <QPointer>
#include <QWidget>

class ToastNotice;

// Wraps the application frame and shows toast notices above it, so they stay over every screen
// and dialog. Notices stack downwards from the top of the window, centred, and never over a title
// bar's back control.
class ToastHost : public QWidget {
    Q_OBJECT

public:
    explicit ToastHost(QWidget* parent = nullptr);

    // Takes the frame that fills the host.
    void setFrame(std::unique_ptr<QWidget> frame);
    QWidget* frame() const { return m_frame; }

    ToastNotice* showNotice(const QString& message, const QColor& background);
    QList<ToastNotice*> notices() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The title bars' height and how far their back control reaches in from the window's edge,
    // at least (the navigator's scale with the window; the video's sliding bar does not).
    static constexpr int kTitleBarHeight = 56;
    static constexpr int kBackReach = 4 + 48;

    void arrange();

    QPointer<QWidget> m_frame;
    QList<QPointer<ToastNotice>> m_notices;
};
