; 280-line frames: longer than the usual 262 but still an NTSC program.
        processor 6502
        include "vcs.h"
        include "tia_frame.h"
        include "tv_frames.h"
        TV_FRAMES 280, $84
