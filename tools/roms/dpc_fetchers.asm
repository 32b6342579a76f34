; DPC test cartridge (10240 bytes): two 4 KB program banks switched like F8, then the
; 2 KB display ROM read through the chip's data fetchers.
;
; Fetcher i with counter c reads display byte 2047 - c and counts down, so a counter
; set to 2047 - d reads display bytes d, d + 1, d + 2, ... on successive reads.
;
; Each frame, bank 1 (the start bank) calls the setup in bank 0 through the $FFF8 /
; $FFF9 hot spots, which programs the fetchers, then draws 192 lines (kernel line y):
;   COLUBK = fetcher 1 masked read  (data $40 | (y & $0E), flag on for lines 40-119)
;   PF1    = fetcher 0 normal read  ($F0 for lines 0-95, $3C for lines 96-191)
;   PF2    = random number, read at $F003 (reset to 1 each frame: 2, 4, 8, 16, 33, 66,
;            132, 8, ...; the read also counts fetcher 3 down, which draws nothing)
;   COLUPF = fetcher 5 normal read  ($1E for lines 0-127, $C8 below)
;   GRP0   = fetcher 2 flag read    ($FF for lines 60-99)
;   GRP1   = fetcher 4 masked read  (data $C3, flag on for lines 100-149)
; Player 0 ($86) stands at column 96, player 1 ($D6) at column 80; PF0 holds the low
; four bits of the frame counter (period 16).
;
; The setup also checks the music voices and the remaining fetchers and leaves results
; in RAM:
;   $E0 amplitude with voices 5 and 7 on (10)   $E1 voice 7 only (6)
;   $E2 voices 6 and 7 (11)                     $E3 none (0)
;   $E4, $E5 fetcher 5 in music mode, two reads: the same byte ($E5) twice
;   $E6, $E7 fetcher 6 masked reads ($5A, then 0 after its flag turned off)
;   $E8, $E9 fetcher 7 normal reads ($A5, $3C)
;   $EA bank 0 ran the setup ($B0), $EB bank 1 drew a frame ($B1)
;   $EC frame counter, $ED = $4B after the first complete setup.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

RANDOM  = $F000                 ; reads step the random number
MUSIC   = $F004                 ; music amplitude
DATA    = $F008                 ; + i: fetcher i display byte
MASKED  = $F010                 ; + i: display byte AND flag
FLAG    = $F038                 ; + i: flag
TOP     = $F040                 ; + i
BOTTOM  = $F048                 ; + i
COUNTLO = $F050                 ; + i
COUNTHI = $F058                 ; + i (bit 4: music mode of fetchers 5-7)
RESETRN = $F070                 ; random number back to 1

TO0     = $FF00                 ; bank 1 -> bank 0 setup -> bank 1

        seg code

; ---------------------------------------------------------------- bank 0 (file 0-4095)
        org $0000
        rorg $F000
        ds 128, 0               ; the chip's register window

; Programs the fetchers for a frame; runs the music and fetcher checks.
Setup   subroutine
        ; fetcher 0: display $000.., counter $7FF
        lda #$FF
        sta COUNTLO+0
        lda #$07
        sta COUNTHI+0
        ; fetcher 1: display $100.., counter $6FF, flag on at line 40, off at 120
        lda #$D7
        sta TOP+1
        lda #$87
        sta BOTTOM+1
        lda #$FF
        sta COUNTLO+1
        lda #$06
        sta COUNTHI+1
        ; fetcher 2: counter $7FF, flag on at line 60, off at 100
        lda #$C3
        sta TOP+2
        lda #$9B
        sta BOTTOM+2
        lda #$FF
        sta COUNTLO+2
        lda #$07
        sta COUNTHI+2

        ; Music voices: top, music mode on, counter low byte taken from top; a read of
        ; the voice's flag then finds low byte = top and turns the flag on.
        lda #$20
        sta TOP+5
        lda #$10
        sta COUNTHI+5
        sta COUNTLO+5           ; value ignored: the low byte comes from top 5
        lda FLAG+5
        lda #$30
        sta TOP+7
        lda #$10
        sta COUNTHI+7
        sta COUNTLO+7
        lda FLAG+7
        lda MUSIC
        sta $E0                 ; voices 5 and 7
        lda DATA+5
        sta $E4                 ; display[2047 - $20] ...
        lda DATA+5
        sta $E5                 ; ... again: a music voice's counter stands still
        lda #$00
        sta COUNTHI+5           ; voice 5 off
        lda MUSIC
        sta $E1                 ; voice 7 only
        lda #$40
        sta TOP+6
        lda #$10
        sta COUNTHI+6
        sta COUNTLO+6
        lda FLAG+6
        lda MUSIC
        sta $E2                 ; voices 6 and 7
        lda #$00
        sta COUNTHI+6
        sta COUNTHI+7
        lda MUSIC
        sta $E3                 ; none

        ; fetcher 6 masked: display $400 with the flag on at the first read (top = $FF),
        ; off at the second (bottom = $FE)
        lda #$FF
        sta TOP+6
        lda #$FE
        sta BOTTOM+6
        lda #$FF
        sta COUNTLO+6
        lda #$03
        sta COUNTHI+6
        lda MASKED+6
        sta $E6
        lda MASKED+6
        sta $E7
        ; fetcher 7 normal: display $401, $402
        lda #$FE
        sta COUNTLO+7
        lda #$03
        sta COUNTHI+7
        lda DATA+7
        sta $E8
        lda DATA+7
        sta $E9

        ; Programmed after the music reads, which count fetcher 4 down.
        ; fetcher 4: display $300.., counter $4FF, flag on at line 100, off at 150
        lda #$9B
        sta TOP+4
        lda #$69
        sta BOTTOM+4
        lda #$FF
        sta COUNTLO+4
        lda #$04
        sta COUNTHI+4
        ; fetcher 5, music mode off: display $200.., counter $5FF
        lda #$FF
        sta COUNTLO+5
        lda #$05
        sta COUNTHI+5

        sta RESETRN             ; random number 1 for the kernel
        lda #$B0
        sta $EA
        lda #$4B
        sta $ED
        rts

        org $0F00
        rorg TO0
        nop                     ; bank 1 reads $FFF8 here ...
        nop
        nop
        jsr Setup               ; ... and bank 0 continues here
        lda $FFF9               ; back to bank 1, which continues at TO0 + 9
        nop
        nop
        nop

        org $0F80
        rorg $FF80
Start0  lda $FFF9               ; in case the machine starts in bank 0
        jmp Start0

        org $0FFA
        rorg $FFFA
        .word Start0, Start0, Start0

; ---------------------------------------------------------------- bank 1 (file 4096-8191)
        org $1000
        rorg $F000
        ds 128, 0

Start   sei
        cld
        ldx #$FF
        txs
        lda #0
        tax
.clear  sta $00,x
        inx
        bne .clear

Frame
        VSYNC_FRAME
        lda #2
        sta VBLANK
        lda #43                 ; 37 lines of vertical blank
        sta TIM64T

        jsr TO0                 ; setup in bank 0
        inc $EC
        lda $EC                 ; PF0 shows the frame count (an animated picture)
        asl
        asl
        asl
        asl
        sta PF0
        lda #$86
        sta COLUP0
        lda #$D6
        sta COLUP1
        sta WSYNC
        ldx #9                  ; RESP0: column 96
.p0     dex
        bne .p0
        nop
        nop
        sta RESP0
        sta WSYNC
        ldx #8                  ; RESP1: column 80
.p1     dex
        bne .p1
        nop
        nop
        sta RESP1

.vblank lda INTIM
        bne .vblank
        sta WSYNC
        lda #0
        sta VBLANK

        ldy #192
Line    sta WSYNC
        lda MASKED+1
        sta COLUBK
        lda DATA+0
        sta PF1
        lda RANDOM+3
        sta PF2
        lda DATA+5
        sta COLUPF
        lda FLAG+2
        sta GRP0
        lda MASKED+4
        sta GRP1
        dey
        bne Line

        sta WSYNC
        lda #2
        sta VBLANK
        lda #0
        sta COLUBK
        sta PF1
        sta PF2
        sta GRP0
        sta GRP1
        lda #$B1
        sta $EB
        ldx #29                 ; overscan
.over   sta WSYNC
        dex
        bne .over
        jmp Frame

        org $1F00
        rorg TO0
        lda $FFF8               ; to bank 0: the next opcode comes from there
        nop
        nop
        nop
        nop
        nop
        nop
        rts                     ; TO0 + 9: back from the setup

        org $1F80
        rorg $FF80
Start1  jmp Start

        org $1FFA
        rorg $FFFA
        .word Start1, Start1, Start1

; ---------------------------------------------------------------- display ROM (file 8192-10239)
        org $2000
        ; $000: fetcher 0 (PF1)
        REPEAT 96
        .byte $F0
        REPEND
        REPEAT 96
        .byte $3C
        REPEND
        ds 64, 0
        ; $100: fetcher 1 (background colours)
Y       SET 0
        REPEAT 192
        .byte $40 | (Y & $0E)
Y       SET Y + 1
        REPEND
        ds 64, 0
        ; $200: fetcher 5 (playfield colour)
        REPEAT 128
        .byte $1E
        REPEND
        REPEAT 64
        .byte $C8
        REPEND
        ds 64, 0
        ; $300: fetcher 4 (player 1 shape)
        REPEAT 192
        .byte $C3
        REPEND
        ds 64, 0
        ; $400: fetchers 6 and 7
        .byte $5A, $A5, $3C
        ds $7DF - $403, 0
        ; $7DF = 2047 - $20: fetcher 5's byte in music mode
        .byte $E5
        ds 32, 0
