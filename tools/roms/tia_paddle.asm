; Paddle 0 timing. Line 10: VBLANK = $82 (capacitors dumped); line 11 reads INPT0 into
; RAM $80. Line 20: VBLANK = $02 at u = 5 releases them. On lines 21..220 INPT0 is read
; at u = 3, i.e. 76k - 2 cycles after the release on line 20 + k; RAM $81 gets the
; first k whose read has bit 7 set ($FF if none).

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        sta WSYNC
        SKIP_LINES 1
Frame   VSYNC_FRAME             ; line 0
        lda #2
        sta VBLANK
        sta WSYNC               ; 1
        SKIP_LINES 9            ; 10
        lda #$82
        sta VBLANK              ; dump
        sta WSYNC               ; 11
        lda INPT0
        sta $80
        sta WSYNC               ; 12
        SKIP_LINES 8            ; 20
        lda #$02
        sta VBLANK              ; u = 5: release
        ldy #1
        ldx #0
        lda #$FF
        sta $81
Wait    sta WSYNC               ; line 20 + Y
        bit INPT0               ; u = 3
        bpl NotYet
        cpx #0
        bne NotYet
        sty $81
        ldx #1
NotYet  iny
        cpy #201
        bne Wait                ; lines 21-220
        sta WSYNC               ; 221
        SKIP_LINES 38           ; 259
        jmp Frame

        VECTORS
