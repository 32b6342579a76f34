; ctl_mouse.h for an Amiga mouse.
AMIGA = 1
        include "ctl_mouse.h"
