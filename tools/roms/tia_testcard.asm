; A test card in three pages, advanced by pressing and releasing RESET:
;   page 0  colour bars: eight runs on every shown line, changed by COLUBK writes
;           7 CPU cycles (21 pixels) apart: $0E from the left edge, then $1C, $3C,
;           $46, $56, $86, $A6 and $C6 from pixels 16, 37, 58, 79, 100, 121, 142
;           (writes at u = 28, 35, ..., 70; pixel 3u - 68).
;   page 1  grey steps: lines 40-135 $0E, $0C, ..., $02, then $00 at pixel 142
;           (darker to the right); line 136 black; lines 137-231 $00 first, then
;           $02 ... $0E (lighter to the right), same columns.
;   page 2  grid: a white line ($0E) every 16th line from line 41, and ten vertical lines one
;           pixel wide and 16 pixels apart at columns 9, 25, ..., 153 on black: players
;           0 and 1 and missiles 0 and 1, each in three close copies (NUSIZ = 3) 48
;           pixels apart; the copies that pass the right edge land on the first two.
; NTSC frames of 262 lines; shown lines 40-231. RAM $80 page, $81 RESET as last seen.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg.u vars
        org $80
page    ds 1
lastsw  ds 1

        seg code
        org $F000
Start   TIA_START
        lda #1
        sta lastsw
        sta WSYNC
        SKIP_LINES 1
Frame   VSYNC_FRAME             ; line 0
        lda #2
        sta VBLANK
        ; A release of RESET (bit 0 going from 0 to 1) turns the page.
        lda SWCHB
        and #1
        tax
        eor lastsw              ; 1 when the switch changed
        and lastsw              ; ... from pressed (0) ...
        eor #1                  ; (0 = it was released now)
        bne .keep
        ldy page
        iny
        cpy #3
        bne .store
        ldy #0
.store  sty page
.keep   stx lastsw
        sta WSYNC               ; line 1
        ; Grid objects: positions set on lines 2-5, fine motion on line 6.
        lda #3
        sta NUSIZ0
        sta NUSIZ1
        sta WSYNC               ; line 2
        SLEEP 21
        sta RESP0               ; u = 24: column 9
        sta WSYNC               ; line 3
        SLEEP 37
        sta RESP1               ; u = 40: column 57
        sta WSYNC               ; line 4
        SLEEP 53
        sta RESM0               ; u = 56: column 104, one short of 105
        sta WSYNC               ; line 5
        SLEEP 69
        sta RESM1               ; u = 72: column 152, one short of 153
        sta WSYNC               ; line 6
        lda #$F0                ; one pixel right for both missiles
        sta HMM0
        sta HMM1
        sta WSYNC               ; line 7
        sta HMOVE
        sta WSYNC               ; line 8
        sta HMCLR
        lda #0
        sta COLUBK
        sta GRP0
        sta GRP1
        sta ENAM0
        sta ENAM1
        lda #$0E
        sta COLUP0
        sta COLUP1
        SKIP_LINES 31           ; line 39
        lda page
        beq .bars
        cmp #1
        beq .greys
        jmp Grid
.bars   jmp Bars
.greys  jmp Greys

; A line of eight runs, exactly 76 cycles from u = 0 of one line to u = 0 of the next,
; without WSYNC. X counts lines; the line on which it reaches 0 leaves at u = 10 with
; only the left-edge colour written (both writes fall in the horizontal blank).
        MAC BAR_LINE            ; {1}..{8}: the eight colours; leaves to the code after it
.line   lda #{1}
        sta COLUBK              ; u = 5
        dex                     ; u = 7
        beq .exit               ; u = 9
        SLEEP 14                ; u = 23
        lda #{2}
        sta COLUBK              ; u = 28, pixel 16
        nop
        lda #{3}
        sta COLUBK              ; u = 35, pixel 37
        nop
        lda #{4}
        sta COLUBK              ; u = 42, pixel 58
        nop
        lda #{5}
        sta COLUBK              ; u = 49, pixel 79
        nop
        lda #{6}
        sta COLUBK              ; u = 56, pixel 100
        nop
        lda #{7}
        sta COLUBK              ; u = 63, pixel 121
        nop
        lda #{8}
        sta COLUBK              ; u = 70, pixel 142
        bit $80                 ; u = 73
        jmp .line               ; u = 76
.exit
        ENDM

        align 256
Bars    lda #0                  ; shown from the end of line 39 (black)
        sta VBLANK
        ldx #193                ; 192 shown lines, left on the 193rd (line 232)
        sta WSYNC               ; line 40
        BAR_LINE $0E, $1C, $3C, $46, $56, $86, $A6, $C6
        jmp Bottom

        align 256
Greys   lda #0                  ; shown from the end of line 39 (black)
        sta VBLANK
        ldx #97                 ; lines 40-135, left on line 136
        sta WSYNC               ; line 40
        BAR_LINE $0E, $0C, $0A, $08, $06, $04, $02, $00
        lda #$00                ; line 136: black from u = 15, in the blank
        sta COLUBK
        ldx #96                 ; lines 137-231, left on line 232
        sta WSYNC               ; line 137
        BAR_LINE $00, $02, $04, $06, $08, $0A, $0C, $0E
        jmp Bottom

        align 256
Grid    ldy #0
        sta WSYNC               ; line 40
        lda #0
        sta VBLANK
        lda #$80
        sta GRP0
        sta GRP1
        lda #2
        sta ENAM0
        sta ENAM1
.gline  tya
        and #$0F
        bne .black
        lda #$0E
        bne .set
.black  lda #$00
.set    sta WSYNC
        sta COLUBK              ; in the blank
        iny
        cpy #191                ; lines 41-231
        bne .gline
        sta WSYNC               ; line 232
        lda #0
        sta GRP0
        sta GRP1
        sta ENAM0
        sta ENAM1
        sta COLUBK
        jmp Bottom

; From within line 232 to line 259, then the next frame.
Bottom  lda #2
        sta VBLANK
        lda #0
        sta COLUBK
        SKIP_LINES 27           ; line 259
        jmp Frame

        VECTORS
