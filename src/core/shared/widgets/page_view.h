#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class PageController;

// A horizontal pager: each page fills the view; a swipe moves to the neighbouring page. In
// right-to-left layouts the next page comes from the left.
class PageView : public QWidget {
    Q_OBJECT

public:
    PageView(PageController* controller, QWidget* parent = nullptr);

    void addPage(std::unique_ptr<QWidget> page);
    QWidget* pageAt(int index) const;

    // Duration of the settle after a swipe.
    static constexpr int kSettleMs = 250;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    double direction() const;

    QPointer<PageController> m_controller;
    std::vector<QWidget*> m_pages;
    bool m_dragging = false;
    double m_dragStartX = 0;
    double m_dragStartPosition = 0;
};
