/*
 * Registers Drag; its pointer handling is all inherited from DragFollow.
 */
#include "components/Drag.h"

TIDY_REGISTER(Drag);
