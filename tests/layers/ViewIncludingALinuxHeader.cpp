// Compiled only by the layer check, with the views' settings: it must fail at the guard.
#include "platform/linux/DesktopAppearance.h"
