/*
 * Turns the form's texts into the sign-in request object, adding the device model from AppHelper's
 * device facts under "imie".
 */
#include "features/auth/data/params/sign_in_param.h"

#include "core/helper/app_helper.h"
#include "core/helper/json_value_text.h"

boost::json::object SignInParam::toJson() const {
    const AppHelper::DeviceInfo facts = AppHelper::getDeviceInfo();
    boost::json::object object;
    object["password"] = JsonValueText::toJsonString(password);
    object["username"] = JsonValueText::toJsonString(username);
    const auto model = facts.constFind(QStringLiteral("model"));
    // A missing model key gives JSON null rather than leaving the field out.
    object["imie"] = model != facts.cend() ? boost::json::value(JsonValueText::toJsonString(*model))
                                           : boost::json::value(nullptr);
    return object;
}
