; ctl_mouse.h for an Atari ST mouse.
        include "ctl_mouse.h"
