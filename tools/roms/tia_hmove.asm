; HMOVE early in the line (moves and blanks this line), in the middle (does nothing)
; and on the last cycle (moves, and blanks the next line).
; Colours: background $02, player 0 $86. P0 at column 60, GRP0 = $FF, HMP0 = $10 (one
; pixel left per HMOVE).
;   lines 40-47: HMOVE at u = 5, then u = 8: P0 at 59, 58, ... 52; pixels 0-7 blanked
;   lines 50-53: HMOVE at u = 32, then u = 35: P0 stays at 52, nothing blanked
;   lines 60-63: HMOVE at u = 75 (hpos 225): P0 at 52 on line 60, then 51, 50, 49 and
;                48 on line 64; lines 61-64 blanked

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        sta WSYNC
        SKIP_LINES 1
Frame   VSYNC_FRAME             ; line 0
        lda #$02
        sta COLUBK
        lda #$86
        sta COLUP0
        lda #$FF
        sta GRP0
        sta HMCLR
        sta WSYNC               ; line 1
        SLEEP 38
        sta RESP0               ; u = 41, hpos 123: column 60
        lda #$10
        sta HMP0
        sta WSYNC               ; line 2
        SKIP_LINES 38           ; line 40

        ldy #8
Early   sta HMOVE               ; u = 5 on line 40, u = 8 after
        sta WSYNC
        dey
        bne Early
        sta WSYNC               ; line 48 -> 49
        sta WSYNC               ; line 50
        ldy #4
Middle  SLEEP 27
        sta HMOVE               ; u = 32 on line 50, u = 35 after
        sta WSYNC
        dey
        bne Middle
                                ; line 54
        SKIP_LINES 6            ; line 60
        SLEEP 72
        sta HMOVE               ; line 60, u = 75
        SLEEP 73
        sta HMOVE               ; line 61, 76 cycles later
        SLEEP 73
        sta HMOVE               ; line 62
        SLEEP 73
        sta HMOVE               ; line 63
        sta WSYNC               ; line 64 -> 65
        SKIP_LINES 194          ; 259
        jmp Frame

        VECTORS
