; The left port's switches and lines for a joystick, a booster grip or a Genesis pad:
; bands 0-3 up, down, left, right pushed (SWCHA bits 4-7 low), band 4 fire pressed
; (INPT4 low: B on a Genesis pad), band 5 INPT0 high (the booster grip's trigger),
; band 6 INPT1 high (the booster; a Genesis pad's C while released). The paddle lines
; are never dumped, as Genesis pads want.

        processor 6502
        include "vcs.h"
        include "ctl_bands.h"

        seg code
        org $F000
        CTL_FRAME

Setup   rts

ReadInput
        lda SWCHA
        eor #$FF
        lsr
        lsr
        lsr
        lsr
        sta $80
        lda INPT4
        bmi .nofire
        lda $80
        ora #$10
        sta $80
.nofire lda INPT0
        bpl .no0
        lda $80
        ora #$20
        sta $80
.no0    lda INPT1
        bpl .no1
        lda $80
        ora #$40
        sta $80
.no1
ReadLate
        rts

        VECTORS
