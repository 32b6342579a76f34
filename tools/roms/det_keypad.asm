; Detection fixture: a keypad in the right port and a joystick in the left one, as a
; game with a keypad for its commands uses them. In the vertical blank the keypad's
; four rows are driven low one at a time (SWCHA bits 0-3, outputs) and its columns read
; 7 lines later on INPT2, INPT3 and INPT5; in the overscan the joystick (SWCHA bits 4-7,
; INPT4). RAM $80 bits 0-3 = a key of row 1-4 was down (a column low); RAM $81 = the
; joystick's directions, RAM $82 = INPT4.

        processor 6502
        include "vcs.h"
        include "det_frame.h"

        seg code
        org $F000
Start   TIA_START
        lda #$0F
        sta SWACNT              ; the right port's row lines are outputs
        lda #$FF
        sta SWCHA
Frame   DET_VBLANK 2
        lda #0
        sta $83
        ldy #0
.row    lda RowOut,y
        sta SWCHA
        ldx #7
.settle sta WSYNC               ; the column lines recharge (400 us)
        dex
        bne .settle
        lda INPT2
        and INPT3
        and INPT5
        bmi .none               ; all three high: no key of this row
        lda RowBit,y
        ora $83
        sta $83
.none   iny
        cpy #4
        bne .row
        lda #$FF
        sta SWCHA
        lda $83
        sta $80
        DET_PICTURE
        ldy #192
.line   sta WSYNC
        dey
        bne .line
        DET_OVERSCAN 2
        lda SWCHA
        and #$F0
        sta $81
        lda INPT4
        sta $82
        DET_NEXT

RowOut  .byte $FE, $FD, $FB, $F7
RowBit  .byte $01, $02, $04, $08

        VECTORS
