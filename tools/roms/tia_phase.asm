; The frame ends in the middle of a line: VSYNC is cleared at u = 40 (colour clock 120),
; so each new frame starts 120 clocks into its line 0 and keeps that phase.
; Background $02; on line 50 it turns $86 at u = 35 (hpos 105, pixel 37) and back
; to $02 on line 51. Every line is shown (no VBLANK). 262 lines a frame.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        sta WSYNC
        SKIP_LINES 1
Frame   lda #2                  ; line 259
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC               ; 262
        SLEEP 35
        lda #0
        sta VSYNC               ; u = 40: line 0 of the next frame
        sta WSYNC               ; 1
        lda #$02
        sta COLUBK
        SKIP_LINES 49           ; 50
        SLEEP 30
        lda #$86
        sta COLUBK              ; u = 35
        sta WSYNC               ; 51
        lda #$02
        sta COLUBK
        SKIP_LINES 208          ; 259
        jmp Frame

        VECTORS
