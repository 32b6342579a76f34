; 528-line frames, longer than sets lock to (a build that lost its VSYNC), with a green
; band: cut at the line limit, the frames keep their colour, which PAL colour loss would
; turn grey if a cut piece of an odd number of lines were taken for the frame.
        processor 6502
        include "vcs.h"
        include "tia_frame.h"
        include "tv_frames.h"
        TV_FRAMES 528, $56
