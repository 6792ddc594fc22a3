#include "core/helper/app_helper.h"

QCoro::Task<AppHelper::DeviceInfo> AppHelper::getDeviceInfo() {
    co_return DeviceInfo{};
}
