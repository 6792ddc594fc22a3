#include "core/helper/app_helper.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

QCoro::Task<AppHelper::DeviceInfo> AppHelper::getDeviceInfo() {
    co_return DeviceInfo{};
}

QCoro::Task<> AppHelper::closeKeyboard() {
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    co_return;
}

QString AppHelper::getInitialsFromName(const QString& name) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    const QStringList words = trimmed.split(kSpaces, Qt::SkipEmptyParts);
    if (words.size() == 1) {
        return words.first().left(2).toUpper();
    }
    return (QString(words.first().at(0)) + words.last().at(0)).toUpper();
}
