; The two paddles of the left port: the lines are dumped through the vertical blank
; and let go at the top of the picture; on each line the background is white once
; INPT0 (paddle 0) has charged and the playfield (PF2, the middle of each half) blue
; once INPT1 (paddle 1) has. So the height of the dark top follows each paddle's
; resistance (about 1 line per 8000 ohms). Paddle 0's fire button (SWCHA bit 7) turns
; the charged background red.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        lda #$FF
        sta PF2
Frame   lda #$82
        sta VBLANK              ; blank, capacitors dumped
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC
        lda #43
        sta TIM64T
        lda #$0E
        bit SWCHA
        bmi .nofire
        lda #$44
.nofire sta $80                 ; the charged colour
.vwait  lda INTIM
        bne .vwait
        sta WSYNC
        lda #0
        sta VBLANK              ; picture on, the capacitors charge from here
        ldy #192
Line    sta WSYNC
        lda #0
        bit INPT0
        bpl .p0
        lda $80
.p0     sta COLUBK
        lda #0
        bit INPT1
        bpl .p1
        lda #$86
.p1     sta COLUPF
        dey
        bne Line
        sta WSYNC
        lda #$82
        sta VBLANK
        lda #0
        sta COLUBK
        sta COLUPF
        lda #35
        sta TIM64T
.owait  lda INTIM
        bne .owait
        jmp Frame

        org $FFFC
        .word Start
        .word Start
