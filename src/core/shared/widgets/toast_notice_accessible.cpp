/*
 * Gives ToastNotice an accessible interface with the AlertMessage role whose name is the notice's
 * message. Its factory, registered once through install(), answers only for ToastNotice objects.
 */
#include "core/shared/widgets/toast_notice_accessible.h"

#include "core/shared/widgets/toast_notice.h"

namespace {

QAccessibleInterface* noticeFactory(const QString&, QObject* object) {
    if (auto* notice = qobject_cast<ToastNotice*>(object)) {
        return new ToastNoticeAccessible(notice);
    }
    return nullptr;
}

}  // namespace

ToastNoticeAccessible::ToastNoticeAccessible(ToastNotice* notice)
    : QAccessibleWidget(notice, QAccessible::AlertMessage) {}

QString ToastNoticeAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name) {
        // The name comes from the label's current text rather than a stored copy.
        return static_cast<const ToastNotice*>(widget())->message();
    }
    return QAccessibleWidget::text(kind);
}

void ToastNoticeAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&noticeFactory);
        return true;
    }();
    (void)installed;
}
