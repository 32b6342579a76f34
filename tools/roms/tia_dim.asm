; Line n (1..255) shows background n & $FE. In the fourth frame from power-on (the
; first is the short one before the first VSYNC) the program stops touching the TIA at
; the start of line 100 for about 61000 instructions (more than two frame budgets of
; 25000), then carries on; by then the frame is past the line limit. RAM $80 counts the
; finished frames after the first.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        sta WSYNC
        SKIP_LINES 1
Frame   VSYNC_FRAME             ; line 0
        sta WSYNC               ; 1
        ldx #1
Upper   stx COLUBK
        sta WSYNC
        inx
        cpx #100
        bne Upper               ; lines 1-99
        lda $80                 ; line 100
        cmp #2
        bne Lower
        ldy #120
Outer   ldx #0
Inner   dex
        bne Inner
        dey
        bne Outer
        ldx #100
Lower   stx COLUBK
        sta WSYNC
        inx
        bne Lower               ; lines 100-255
        SKIP_LINES 3            ; 259
        inc $80
        jmp Frame

        VECTORS
