/* Expands to an endless loop of sync, timed blank, picture and timed overscan. The picture shifts
   a copy in $82/$83 through carry, so $80/$81 survive from frame to frame and a program can count
   in them. One WSYNC plus 11 more make each band, 16 x 12 = 192 lines. Both waits look for INTIM
   reading 0, so a routine outlasting its timer upsets the frame length. */
; The frame of the controller test programs: the 16 bits of RAM $80 (low byte) and
; $81 shown as 16 bands of 12 lines from the top of the picture, bit 0 first: white
; ($0E) for a 1, black for a 0. The including program defines ReadInput (run at the
; start of the vertical blank, at most 34 lines) and ReadLate (in the overscan, at most
; 27 lines), each ending in rts, and Setup (once, at power-on). The paddle lines are
; never dumped.
        include "tia_frame.h"

        MAC CTL_FRAME
Start   TIA_START
        jsr Setup
Frame   lda #2
        sta VBLANK
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC
        lda #43
        sta TIM64T
        jsr ReadInput
.vwait  lda INTIM
        bne .vwait
        sta WSYNC
        lda #0
        sta VBLANK
        lda $80
        sta $82
        lda $81
        sta $83
        ldy #16
.band   lda #$00
        lsr $83
        ror $82
        bcc .dark
        lda #$0E
.dark   sta WSYNC
        sta COLUBK
        ldx #11
.line   sta WSYNC
        dex
        bne .line
        dey
        bne .band
        sta WSYNC
        lda #0
        sta COLUBK
        lda #2
        sta VBLANK
        lda #35
        sta TIM64T
        jsr ReadLate
.owait  lda INTIM
        bne .owait
        jmp Frame
        ENDM
