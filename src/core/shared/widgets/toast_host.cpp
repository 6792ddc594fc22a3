#include "core/shared/widgets/toast_host.h"

#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_notice.h"
#include "core/style/app_size.h"

ToastHost::ToastHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toastHost"));
}

void ToastHost::setFrame(std::unique_ptr<QWidget> frame) {
    if (m_frame) {
        m_frame->deleteLater();
    }
    m_frame = frame.release();
    // A screen with a back control may come or go under a notice.
    if (auto* navigator = qobject_cast<Navigator*>(m_frame.data())) {
        connect(navigator, &Navigator::routesChanged, this, [this] { arrange(); });
    }
    m_frame->setParent(this);
    m_frame->setGeometry(rect());
    m_frame->show();
    m_frame->lower();
}

ToastNotice* ToastHost::showNotice(const QString& message, const QColor& background) {
    auto* notice = new ToastNotice(message, background, this);
    m_notices.append(notice);
    connect(notice, &ToastNotice::dismissed, this, [this] { arrange(); });
    notice->show();
    arrange();
    return notice;
}

QList<ToastNotice*> ToastHost::notices() const {
    QList<ToastNotice*> alive;
    for (const auto& notice : m_notices) {
        if (notice && notice->isVisible()) {
            alive.append(notice);
        }
    }
    return alive;
}

void ToastHost::resizeEvent(QResizeEvent*) {
    if (m_frame) {
        m_frame->setGeometry(rect());
    }
    arrange();
}

void ToastHost::arrange() {
    m_notices.removeIf(
        [](const QPointer<ToastNotice>& notice) { return !notice || notice->isHidden(); });
    const int margin = AppSize::size(12);
    const int width = qMin(this->width() - 2 * margin, AppSize::width(320));
    const int left = (this->width() - width) / 2;
    int y = margin;
    // The title bars' back control sits in a corner of the top band (the start side, or the right
    // on the video's sliding bar): a notice that reaches that far in starts below the band.
    auto* navigator = qobject_cast<Navigator*>(m_frame.data());
    if (navigator != nullptr && navigator->canGoBack()) {
        const int band = qMax(AppSize::height(kTitleBarHeight), kTitleBarHeight);
        const int reach = qMax(AppSize::width(4) + AppSize::height(48), kBackReach);
        if (left < reach) {
            y = band + margin / 2;
        }
    }
    // The newest notice is at the top; older ones move down.
    for (auto it = m_notices.crbegin(); it != m_notices.crend(); ++it) {
        ToastNotice* notice = *it;
        const int height = notice->heightForWidth(width) > 0 ? notice->heightForWidth(width)
                                                             : notice->sizeHint().height();
        notice->setGeometry(left, y, width, height);
        notice->raise();
        y += height + margin / 2;
    }
}
