; 358-line frames (a tall PAL frame) with a green band: a colour that PAL colour loss
; would turn grey if the frame were taken for one of an odd number of lines.
        processor 6502
        include "vcs.h"
        include "tia_frame.h"
        include "tv_frames.h"
        TV_FRAMES 358, $56
