#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>

// Small helpers that start-up, sign-in and the profile screens share.
class AppHelper {
public:
    AppHelper() = delete;

    using DeviceInfo = QMap<QString, QString>;

    // Facts about the device; the desktop gathers none, so the map is empty.
    static QCoro::Task<DeviceInfo> getDeviceInfo();
};
