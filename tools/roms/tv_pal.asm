; 312-line frames (a PAL program) with a blue band.
        processor 6502
        include "vcs.h"
        include "tia_frame.h"
        include "tv_frames.h"
        TV_FRAMES 312, $D4
