; Motion registers written while the HMOVE ripple runs. Every band is three lines:
;   line a:   HMOVE at u = 3 with HMP0 = 0 (ends any motion left over), RESP0 at u = 33
;             (column 36), HMP0 = $70 (seven pixels left)
;   line a+1: HMOVE at u = 3 (hpos 9), then the band's write
;   line a+2: one line later
; P0 is GRP0 $FF in colour $86 on background $02.
;
; Lines 30-53, eight bands: HMCLR at u = 6 (9 clocks after HMOVE) and at u = 36 (after
; the ripple), with HMP0 = $70, $80, $C0, $30:
;   band 2i: early HMCLR, band 2i+1: late HMCLR
; Lines 54-116, 21 bands: HMP0 = $00 written at u = 6, 7, ... 26.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

; Line a of a band, from u = 0 to u = 0 of line a+1, with HMP0 = {1} for the HMOVE on
; line a+1 and A = 0.
        MAC BAND_START
        sta HMOVE               ; u = 3
        SLEEP 27
        sta RESP0               ; u = 33
        lda #{1}
        sta HMP0
        lda #0
        sta WSYNC
        ENDM

; HMCLR {2} cycles after the HMOVE of line a+1, with HMP0 = {1} before.
        MAC HMCLR_BAND
        BAND_START {1}
        sta HMOVE               ; line a+1, u = 3
        IF ({2}) > 3
        SLEEP [({2}) - 3]
        ENDIF
        sta HMCLR               ; u = 3 + {2}
        sta WSYNC
        sta WSYNC               ; line a+2
        ENDM

; HMP0 = $00 written at u = {1} of line a+1, HMP0 = $70 before.
        MAC RIPPLE_BAND
        BAND_START $70
        sta HMOVE               ; line a+1, u = 3
        IF ({1}) == 6
        sta HMP0
        ENDIF
        IF ({1}) == 7
        sta.w HMP0
        ENDIF
        IF ({1}) > 7
        SLEEP [({1}) - 6]
        sta HMP0
        ENDIF
        sta WSYNC
        sta WSYNC               ; line a+2
        ENDM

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
        lda #0
        sta HMP0
        sta WSYNC               ; line 1
        SKIP_LINES 29           ; line 30

        HMCLR_BAND $70, 3
        HMCLR_BAND $70, 33
        HMCLR_BAND $80, 3
        HMCLR_BAND $80, 33
        HMCLR_BAND $C0, 3
        HMCLR_BAND $C0, 33
        HMCLR_BAND $30, 3
        HMCLR_BAND $30, 33      ; line 54

CYCLE   SET 6
        REPEAT 21
        RIPPLE_BAND CYCLE
CYCLE   SET CYCLE + 1
        REPEND                  ; line 117

        SKIP_LINES 142          ; line 259
        jmp Frame

        VECTORS
