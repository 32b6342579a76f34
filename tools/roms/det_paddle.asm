; Detection fixture: one paddle in the left port, read as a one-paddle game reads it.
; The pot lines are dumped through the vertical blank and let go at the top of the
; picture; INPT0 is read on each of the 192 lines, the background white from the line
; at which paddle 0 has charged. RAM $80 = that line in the last frame (1..192, $FF:
; never charged); RAM $82 = SWCHA as read in the overscan (paddle 0's fire on bit 7).

        processor 6502
        include "vcs.h"
        include "det_frame.h"

        seg code
        org $F000
Start   TIA_START
        lda #$FF
        sta $81
Frame   DET_VBLANK $82          ; blank, capacitors dumped
        lda $81
        sta $80
        lda #$FF
        sta $81
        DET_PICTURE             ; let go: the capacitors charge from here
        ldy #1
.line   sta WSYNC
        lda INPT0
        bpl .dark
        lda $81
        cmp #$FF
        bne .seen
        sty $81
.seen   lda #$0E
        bne .show
.dark   lda #$00
.show   sta COLUBK
        iny
        cpy #193
        bne .line
        sta WSYNC
        lda #0
        sta COLUBK
        DET_OVERSCAN $82
        lda SWCHA
        sta $82
        DET_NEXT

        VECTORS
