; Player resets at the edges of the line and during a copy, and missile 0 reset 60
; clocks after HMOVE. Colours: background $02, player/missile 0 $86; GRP0 = $FF.
;   blank 39: RESP0 at u = 3 (hpos 9)     -> column 3;   lines 40-41
;   blank 42: RESP0 at u = 23 (hpos 69)   -> column 6;   lines 43-44
;   blank 45: RESP0 at u = 75 (hpos 225)  -> column 2;   lines 46-47
;   blank 48: RESP0 at u = 35 (hpos 105)  -> column 42;  line 49 shows it; on line 50
;             RESP0 at u = 37 (pixel 43, inside the copy): the copy is finished, then
;             column 48 (line 51)
;   line 52:  RESP0 at u = 38 (pixel 46): column 51 falls in the start delay of the copy
;             at 48, shown at once; line 53 too
;   blank 54: NUSIZ0 = 1 (copies 51 and 67), line 55; on line 56 RESP0 at u = 61
;             (pixel 115): column 120, whose first copy waits for line 57
;   blank 58: NUSIZ0 = 0, GRP0 = 0, HMOVE at u = 3 (hpos 9), RESM0 at u = 23 (hpos 69)
;             -> column 8; ENAM0 on; lines 59-60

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
        lda #0
        sta NUSIZ0
        sta ENAM0
        sta HMCLR
        lda #$FF
        sta GRP0
        sta WSYNC               ; line 1
        SKIP_LINES 38           ; line 39

        sta RESP0               ; line 39, u = 3
        BLANK_LINE
        SHOW_LINES 2            ; 40-41
        BLANK_LINE              ; 42
        SLEEP 15
        sta RESP0               ; u = 23
        SHOW_LINES 2            ; 43-44
        BLANK_LINE              ; 45
        SLEEP 67
        sta RESP0               ; u = 75
        lda #0                  ; line 46
        sta VBLANK              ; u = 5
        sta WSYNC               ; 47
        sta WSYNC               ; 48
        BLANK_LINE
        SLEEP 27
        sta RESP0               ; u = 35
        SHOW_LINES 1            ; 49
        SLEEP 34                ; line 50
        sta RESP0               ; u = 37
        sta WSYNC               ; 51
        sta WSYNC               ; 52
        SLEEP 35
        sta RESP0               ; u = 38
        sta WSYNC               ; 53
        sta WSYNC               ; 54
        BLANK_LINE
        lda #1
        sta NUSIZ0
        SHOW_LINES 1            ; 55
        SLEEP 58                ; line 56
        sta RESP0               ; u = 61
        sta WSYNC               ; 57
        sta WSYNC               ; 58
        sta HMOVE               ; u = 3
        BLANK_LINE              ; u = 8
        lda #0                  ; u = 10
        sta NUSIZ0              ; u = 13
        sta GRP0                ; u = 16
        lda #2                  ; u = 18
        nop                     ; u = 20
        sta RESM0               ; u = 23, 60 clocks after HMOVE
        sta ENAM0
        SHOW_LINES 2            ; 59-60
        lda #0                  ; line 61
        sta ENAM0
        lda #$FF
        sta GRP0
        BLANK_LINE
        sta WSYNC               ; 62
        SKIP_LINES 197          ; 259
        jmp Frame

        VECTORS
