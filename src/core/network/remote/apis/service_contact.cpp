/*
 * One static instance carries the answered signal; the test reset disconnects every receiver of
 * it.
 */
#include "core/network/remote/apis/service_contact.h"

#include "core/helper/static_state.h"

ServiceContact& ServiceContact::instance() {
    static ServiceContact contact;
    return contact;
}

void ServiceContact::raiseAnswered() {
    Q_EMIT answered();
}

void ServiceContact::resetForTests() {
    QObject::disconnect(&instance(), &ServiceContact::answered, nullptr, nullptr);
}

// Runs at static initialisation, registering the reset under its name.
[[maybe_unused]] const bool kServiceContactResetRegistered =
    StaticState::add("ServiceContact", &ServiceContact::resetForTests);
