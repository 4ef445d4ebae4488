#include "VelkStore.h"

void VelkStore::refreshCalendar() {}
void VelkStore::requestCalendar() {}
void VelkStore::showCalendarPermissions() {}
void VelkStore::setCalendarVisibleStart(const QDateTime&) {}
bool VelkStore::createCalendarEvent(const QString&, const QDateTime&, qint64) { return false; }
