; Never writes VSYNC: every line sets the background to a line counter and waits for
; the next line. Frames end only by the line limit.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
Loop    sta WSYNC
        inx
        stx COLUBK              ; u = 5
        jmp Loop

        VECTORS
