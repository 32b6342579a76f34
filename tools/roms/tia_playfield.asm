; Playfield in its four modes, with players for priority, and a collision readout.
; Colours: background $02, playfield $44, player 0 $86, player 1 $C8.
; PF0 = $A0, PF1 = $C3, PF2 = $81: left-half pixels 4-7, 12-23, 40-51, 76-79.
; P0 at column 36 (overlaps the playfield at 40-43), P1 at 111, ball at 65.
;
; Shown lines:  40-43 CTRLPF $00 (repeat)      45-48 $01 (reflect)
;               50-53 $02 (score)              55-58 $04 (priority) with P0, P1
;               60-63 $00 with P0, P1          65-68 $06 (score + priority), PF only
;               70-73 $06 with the ball enabled
; RAM $80/$81: CXP0FB/CXP1FB read after lines 55-58; $82/$83 after lines 60-63.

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
        sta WSYNC               ; line 1
        SLEEP 30
        sta RESP0               ; u = 33, hpos 99: column 36
        sta WSYNC               ; line 2
        SLEEP 55
        sta RESP1               ; u = 58, hpos 174: column 111
        sta WSYNC               ; line 3
        SLEEP 40
        sta RESBL               ; u = 43, hpos 129: column 65
        sta WSYNC               ; line 4
        lda #$02
        sta COLUBK
        lda #$44
        sta COLUPF
        lda #$86
        sta COLUP0
        lda #$C8
        sta COLUP1
        lda #$A0
        sta PF0
        lda #$C3
        sta PF1
        lda #$81
        sta PF2
        lda #0
        sta GRP0
        sta GRP1
        sta ENABL
        sta WSYNC               ; line 5
        SKIP_LINES 34           ; line 39

        BLANK_LINE              ; 39
        lda #$00
        sta CTRLPF
        SHOW_LINES 4            ; 40-43
        BLANK_LINE              ; 44
        lda #$01
        sta CTRLPF
        SHOW_LINES 4            ; 45-48
        BLANK_LINE              ; 49
        lda #$02
        sta CTRLPF
        SHOW_LINES 4            ; 50-53
        BLANK_LINE              ; 54
        lda #$04
        sta CTRLPF
        lda #$FF
        sta GRP0
        sta GRP1
        sta CXCLR
        SHOW_LINES 4            ; 55-58
        lda CXP0FB              ; 59
        sta $80
        lda CXP1FB
        sta $81
        BLANK_LINE
        lda #$00
        sta CTRLPF
        sta CXCLR
        SHOW_LINES 4            ; 60-63
        lda CXP0FB              ; 64
        sta $82
        lda CXP1FB
        sta $83
        BLANK_LINE
        lda #$06
        sta CTRLPF
        lda #0
        sta GRP0
        sta GRP1
        SHOW_LINES 4            ; 65-68
        BLANK_LINE              ; 69
        lda #2
        sta ENABL
        SHOW_LINES 4            ; 70-73
        BLANK_LINE              ; 74
        lda #0
        sta ENABL
        sta WSYNC               ; 75
        SKIP_LINES 184          ; 259
        jmp Frame

        VECTORS
