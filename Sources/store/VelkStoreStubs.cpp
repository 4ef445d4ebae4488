// Placeholders until each feature lands.
#include "VelkStore.h"

// Always reports a dark appearance.
bool VelkStore::isLight() const { return false; }
// Saving, and the other actions below that return nothing, have no effect yet.
void VelkStore::saveFiles() {}
void VelkStore::saveTasks() {}
void VelkStore::applyAppearance() {}
void VelkStore::changeLoginState() {}
void VelkStore::clipboardStep() {}
void VelkStore::showPreview() {}
void VelkStore::showTab(VelkTab) {}
void VelkStore::dismissPanel() {}
// No activities, so nothing is shown in the notch.
QList<VelkStore::NotchActivity> VelkStore::notchActivities() const { return {}; }
// A default QSizeF, which is invalid, until the layout is worked out.
QSizeF VelkStore::compactSize() const { return {}; }
void VelkStore::addFiles(const QStringList&) {}
void VelkStore::addFilesWithPicker() {}
void VelkStore::removeFile(const VelkFile&) {}
void VelkStore::openFile(const VelkFile&) {}
void VelkStore::addTask(const QString&) {}
void VelkStore::toggleTask(const QUuid&) {}
void VelkStore::removeTask(const QUuid&) {}
void VelkStore::copyToClipboard(const QString&) {}
void VelkStore::resetClipboard() {}
void VelkStore::refreshDownloads() {}
void VelkStore::openDownloads() {}
void VelkStore::openDownload(const VelkDownload&) {}
// An empty path; no downloads folder is known.
QString VelkStore::downloadsFolder() const { return {}; }
// Does nothing, so no timed work runs yet.
void VelkStore::tick() {}
