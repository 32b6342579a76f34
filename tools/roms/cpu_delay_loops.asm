; Frames timed by counted delay loops instead of the timer, as simple kernels do: each
; line a five-byte DEY/NOP/NOP/BNE loop of 7 iterations, whose taken branch goes back
; five bytes like a timer wait's (LDA INTIM / BNE) without being one. A program that
; spends its time in branches that look like timer waits at first sight.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
Frame   VSYNC_FRAME             ; line 0
        ldx #0                  ; 256 lines of delay loops
.line   ldy #7
.delay  dey
        nop
        nop
        bne .delay
        stx COLUBK
        sta WSYNC
        dex
        bne .line
        SKIP_LINES 2            ; line 259
        jmp Frame

        VECTORS
