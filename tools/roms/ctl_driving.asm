; A driving controller in the left port: its Gray code (SWCHA bits 4 and 5) read once
; a frame; bands 0-7 count the steps (+1 for 0 1 3 2, -1 the other way), bands 8-9 are
; the code itself, band 10 the fire button (INPT4 low).

        processor 6502
        include "vcs.h"
        include "ctl_bands.h"

        seg code
        org $F000
        CTL_FRAME

Setup   lda SWCHA
        lsr
        lsr
        lsr
        lsr
        and #3
        sta $84                 ; the code last seen
        rts

ReadInput
        lda SWCHA
        lsr
        lsr
        lsr
        lsr
        and #3
        tay                     ; the code now
        lda $84
        asl
        asl
        ora #0
        sty $85
        ora $85
        tax                     ; old * 4 + new
        lda $80
        clc
        adc Step,x
        sta $80
        sty $84
        tya
        ldx INPT4
        bmi .nofire
        ora #4
.nofire sta $81
ReadLate
        rts

; The step from an old code (row) to a new one (column): 0 -> 1 -> 3 -> 2 -> 0 is +1.
Step    .byte  0,  1, -1,  0    ; from 0
        .byte -1,  0,  0,  1    ; from 1
        .byte  1,  0,  0, -1    ; from 2
        .byte  0, -1,  1,  0    ; from 3

        VECTORS
