#include "VelkStore.h"

void VelkStore::startPauseTimer() {}
void VelkStore::resetTimer() {}
void VelkStore::refreshSystemFocusSetup() {}
void VelkStore::openSystemFocusSetup() {}
void VelkStore::focusCountdownStep() {}
void VelkStore::enableSystemFocusForRemainingTime() {}
void VelkStore::disableSystemFocus() {}
