; An Atari ST mouse (or, with the other table, an Amiga mouse: included after
; AMIGA = 1) in the left port, sampled 20 times through the vertical blank: its two
; quadrature pairs counted into X (bands 0-7) and Y (bands 8-15). The fire button
; (INPT4 low) and the right button (INPT1 low) show nothing here; ctl_buttons shows
; those lines.
;   ST:    pin 1 XB, pin 2 XA, pin 3 YA, pin 4 YB   (SWCHA bits 4, 5, 6, 7)
;   Amiga: pin 1 YA, pin 2 XA, pin 3 YB, pin 4 XB

        processor 6502
        include "vcs.h"
        include "ctl_bands.h"

        seg code
        org $F000
        CTL_FRAME

Setup   jsr Sample
        lda $87
        sta $84
        lda $88
        sta $85
        rts

; Quadrature positions now (0..3): X in $87, Y in $88.
Sample  lda SWCHA
        lsr
        lsr
        lsr
        lsr
        tax
        lda XPos,x
        sta $87
        lda YPos,x
        sta $88
        rts

; 20 samples of 108 cycles fit the 2752 cycles of the vertical blank's timer.
ReadInput
        lda #20
        sta $86
.sample jsr Sample
        lda $87
        sec
        sbc $84
        and #3
        tax
        lda $87
        sta $84
        lda $80
        clc
        adc Delta,x
        sta $80
        lda $88
        sec
        sbc $85
        and #3
        tax
        lda $88
        sta $85
        lda $81
        clc
        adc Delta,x
        sta $81
        dec $86
        bne .sample
ReadLate
        rts

; A change of quadrature position: +1, none, -1 (a change of two cannot be told).
Delta   .byte 0, 1, 0, -1

; Position (A leads B counting up: AB = 00 10 11 01) of each pin nibble.
        IFNCONST AMIGA
; ST: A = pin 2 (bit 1 of the nibble), B = pin 1 (bit 0); Y: A = pin 3, B = pin 4.
XPos    .byte 0, 3, 1, 2, 0, 3, 1, 2, 0, 3, 1, 2, 0, 3, 1, 2
YPos    .byte 0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 2, 2
        ELSE
; Amiga: X: A = pin 2 (bit 1), B = pin 4 (bit 3); Y: A = pin 1 (bit 0), B = pin 3 (bit 2).
XPos    .byte 0, 0, 1, 1, 0, 0, 1, 1, 3, 3, 2, 2, 3, 3, 2, 2
YPos    .byte 0, 1, 0, 1, 3, 2, 3, 2, 0, 1, 0, 1, 3, 2, 3, 2
        ENDIF

        VECTORS
