; A Trak-Ball (trak-ball mode) in the left port, sampled once a line through most of
; the vertical blank: each change of a motion line is a step in its direction line's
; sense, X (pin 1 direction, pin 2 motion) counted in bands 0-7, Y (pins 3, 4) in 8-15.

        processor 6502
        include "vcs.h"
        include "ctl_bands.h"

        seg code
        org $F000
        CTL_FRAME

Setup   lda SWCHA
        sta $84                 ; the pins last seen (high nibble)
        rts

ReadInput
        lda #30
        sta $86
.sample sta WSYNC
        lda SWCHA
        tay
        eor $84
        sty $84
        sta $85                 ; pins that changed
        and #$20                ; X motion
        beq .nox
        tya
        and #$10                ; X direction: high = right
        beq .xleft
        inc $80
        bne .nox
.xleft  dec $80
.nox    lda $85
        and #$80                ; Y motion
        beq .noy
        tya
        and #$40                ; Y direction: high = down
        beq .yup
        inc $81
        bne .noy
.yup    dec $81
.noy    dec $86
        bne .sample
ReadLate
        rts

        VECTORS
