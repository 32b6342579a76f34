; A keypad in the left port: each key ever pressed lights its band (bands 0-11 for the
; keys 1 2 3 4 5 6 7 8 9 * 0 #), band 15 while any key is down. The rows are driven low
; one at a time through SWCHA bits 4-7 and the columns read about 7 lines later on
; INPT0 (1 4 7 *), INPT1 (2 5 8 0) and INPT4 (3 6 9 #), 0 for a pressed key.

        processor 6502
        include "vcs.h"
        include "ctl_bands.h"

        seg code
        org $F000
        CTL_FRAME

Setup   lda #$F0
        sta SWACNT              ; the left port's four row lines are outputs
        rts

; Key bits of this scan in $84 (keys 1-8) and $85 (9 * 0 #); row in Y, key in $87.
ReadInput
        lda #0
        sta $84
        sta $85
        sta $87
        ldy #0
.row    lda RowOut,y
        sta SWCHA
        ldx #7
.settle sta WSYNC               ; the column lines recharge (400 us)
        dex
        bne .settle
        lda INPT0
        jsr Key
        lda INPT1
        jsr Key
        lda INPT4
        jsr Key
        iny
        cpy #4
        bne .row
        lda #$FF
        sta SWCHA
        lda $80
        ora $84
        sta $80
        lda $81
        ora $85
        and #$0F
        sta $81
        lda $84
        ora $85
        beq .none
        lda $81
        ora #$80
        sta $81
.none
ReadLate
        rts

; A column just read (N = bit 7: released) for key $87, which then moves on.
Key     bmi .up
        ldx $87
        lda BitLo,x
        ora $84
        sta $84
        lda BitHi,x
        ora $85
        sta $85
.up     inc $87
        rts

RowOut  .byte $EF, $DF, $BF, $7F
BitLo   .byte $01, $02, $04, $08, $10, $20, $40, $80, $00, $00, $00, $00
BitHi   .byte $00, $00, $00, $00, $00, $00, $00, $00, $01, $02, $04, $08

        VECTORS
