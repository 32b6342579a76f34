; Steady-tone cartridge for the sound output tests (4 KB, NTSC frames of 262 lines).
; Frames 0..29: silent. Frames 30..149: channel 0 plays AUDC 4 (square wave),
; AUDF 15, AUDV 15, i.e. 31400 / ((15 + 1) * 2) = 981.25 Hz at the default tick
; rate. From frame 150 on: silent again (AUDV0 = 0). The sound registers are written
; only at those two moments.

        processor 6502

VSYNC   = $00
VBLANK  = $01
WSYNC   = $02
COLUBK  = $09
AUDC0   = $15
AUDF0   = $17
AUDV0   = $19

frame   = $80                   ; frames since power-on, stops at 255

TONE_START = 30
TONE_STOP  = 150

        seg code
        org $F000

start   sei
        cld
        ldx #0
        txa
clear   sta $00,x               ; TIA registers (sound off) and RAM
        inx
        bne clear
        dex
        txs

frameLoop
        lda #2
        sta WSYNC
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC

        lda frame
        cmp #TONE_START
        bne notStart
        lda #4
        sta AUDC0
        lda #15
        sta AUDF0
        sta AUDV0
        lda #$1E                ; a visible hint while the tone plays
        sta COLUBK
        lda frame
notStart
        cmp #TONE_STOP
        bne notStop
        lda #0
        sta AUDV0
        sta COLUBK
notStop
        lda frame
        cmp #$FF
        beq counted
        inc frame
counted

        lda #2
        sta VBLANK
        ldx #37
vblank  sta WSYNC
        dex
        bne vblank
        lda #0
        sta VBLANK

        ldx #192
picture sta WSYNC
        dex
        bne picture

        lda #2
        sta VBLANK
        ldx #29                 ; 3 + 37 + 192 + 29, plus the line that starts VSYNC
overscan sta WSYNC
        dex
        bne overscan
        jmp frameLoop

        org $FFFC
        .word start
        .word start
