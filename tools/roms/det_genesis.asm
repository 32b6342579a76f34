; Detection fixture: a game for a Sega Genesis pad in the left port that looks for the
; pad once, at power-on, as two-button games do: the pot lines dumped for two lines,
; let go, and INPT1 read four lines later. A joystick leaves that line open, so it is
; still low; a pad drives it high at once (button C released). Without a pad the game
; shows red ("no Genesis controller") for good and reads nothing more; with one, green,
; and each frame the directions, B (INPT4) and C (INPT1). The paddle lines are never
; dumped again. RAM $80 = 1 when the pad was found, $81 = SWCHA, $82 = INPT4,
; $83 = INPT1.

        processor 6502
        include "vcs.h"
        include "det_frame.h"

        seg code
        org $F000
Start   TIA_START
        lda #$82
        sta VBLANK              ; dump
        sta WSYNC
        sta WSYNC
        lda #0
        sta VBLANK              ; let go
        ldx #4
.wait   sta WSYNC
        dex
        bne .wait
        lda INPT1
        bpl Frame               ; still low: no pad
        lda #1
        sta $80
Frame   DET_VBLANK 2
        lda $80
        beq .nopad
        lda SWCHA
        sta $81
        lda INPT4
        sta $82
        lda INPT1
        sta $83
.nopad  DET_PICTURE
        ldx #$46                ; red
        lda $80
        beq .colour
        ldx #$C6                ; green
.colour stx COLUBK
        ldy #192
.line   sta WSYNC
        dey
        bne .line
        lda #0
        sta COLUBK
        DET_OVERSCAN 2
        DET_NEXT

        VECTORS
