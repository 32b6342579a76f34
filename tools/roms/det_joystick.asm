; Detection fixture: a two-player joystick game that must stay one. It reads its ports
; the way compiled Basic programs do, each test its own read: the vertical blank tests
; player 1's four directions and fire (lda #bit / bit SWCHA, lda INPT4), the middle of
; the picture reads both fire buttons and port A again, the overscan tests player 2's directions
; and fire (INPT5): three stretches of port-A reads a frame, and no pot line read. It
; colours the players through sta COLUP0,x and the background through sta COLUBK,x: the
; dummy reads of those stores fall on the TIA's read registers ($06 and $09: INPT1) and
; are not reads of the program. RAM $80 = player 1's pushed directions and fire (bits
; 0-4), RAM $81 = player 2's.

        processor 6502
        include "vcs.h"
        include "det_frame.h"

        seg code
        org $F000
Start   TIA_START
Frame   DET_VBLANK 2
        ldx #0
        jsr Player
        DET_PICTURE
        ldx #0
        lda $80
        sta COLUBK,x
        sta COLUP0,x
        ldy #96
.top    sta WSYNC
        dey
        bne .top
        lda INPT4
        and INPT5
        sta $82
        lda SWCHA
        sta $84
        ldy #96
.bottom sta WSYNC
        dey
        bne .bottom
        DET_OVERSCAN 2
        ldx #1
        jsr Player
        lda $81
        sta COLUP0,x
        DET_NEXT

; Player X (0: left joystick, SWCHA bits 4-7, INPT4; 1: right, bits 0-3, INPT5):
; its pushed directions and fire into $80,X, one read of the port per direction.
Player  lda #0
        sta $83
        ldy #0
.dir    lda DirBit,y
        cpx #0
        beq .left
        lsr
        lsr
        lsr
        lsr
.left   bit SWCHA
        beq .pushed             ; a pin low: that direction is pushed
        jmp .next
.pushed lda Mark,y
        ora $83
        sta $83
.next   iny
        cpy #4
        bne .dir
        lda INPT4,x
        bmi .nofire
        lda #$10
        ora $83
        sta $83
.nofire lda $83
        sta $80,x
        rts

DirBit  .byte $10, $20, $40, $80
Mark    .byte $01, $02, $04, $08

        VECTORS
