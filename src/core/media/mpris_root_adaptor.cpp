/*
 * Serves the MPRIS root interface: Identity and DesktopEntry come from the application's display
 * name and desktop file name, and Raise asks the service to bring its window forward.
 */
#include "core/media/mpris_root_adaptor.h"

#include "core/media/mpris_service.h"

#include <QGuiApplication>

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::identity() const {
    return QGuiApplication::applicationDisplayName();
}

QString MprisRootAdaptor::desktopEntry() const {
    return QGuiApplication::desktopFileName();
}

void MprisRootAdaptor::Raise() {
    m_service->raise();
}
