; Missiles and the ball in their sizes and copies, then vertical delay.
; Colours: background $02, playfield/ball $44, player/missile 0 $86, missile 1 $C8.
; M0 at column 20, M1 at 101, ball at 140, P0 at 60; all missiles and the ball enabled.
; Bands k = 0..7 (blank line 39 + 4k, shown lines 40 + 4k .. 42 + 4k):
;   NUSIZ0 = k | (k & 3) << 4, NUSIZ1 = (7 - k) | (3 - (k & 3)) << 4,
;   CTRLPF = (k & 3) << 4 (ball size).
; Then, each band one blank and two shown lines, NUSIZ and CTRLPF 0:
;   72-73  VDELBL on, ENABL on but the delayed copy still off: no ball
;   75-76  GRP1 written: the delayed ball enable follows, ball shown
;   78-79  ENABL off: the delayed copy keeps the ball
;   81-82  GRP1 written: ball gone
;   84-85  VDELP0 on, GRP0 = $FF: the delayed copy (0) is shown, no player
;   87-88  GRP1 written: the player shows $FF
;   90-91  VDELP0 off, GRP0 = $0F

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
        SLEEP 25
        sta RESM0               ; u = 28, hpos 84: column 20
        sta WSYNC               ; line 2
        SLEEP 52
        sta RESM1               ; u = 55, hpos 165: column 101
        sta WSYNC               ; line 3
        SLEEP 65
        sta RESBL               ; u = 68, hpos 204: column 140
        sta WSYNC               ; line 4
        SLEEP 38
        sta RESP0               ; u = 41, hpos 123: column 60
        sta WSYNC               ; line 5
        lda #$02
        sta COLUBK
        lda #$44
        sta COLUPF
        lda #$86
        sta COLUP0
        lda #$C8
        sta COLUP1
        lda #0
        sta VDELBL
        sta VDELP0
        sta GRP0
        sta GRP1
        lda #2
        sta ENAM0
        sta ENAM1
        sta ENABL
        sta WSYNC               ; line 6
        SKIP_LINES 33           ; line 39

K       SET 0
        REPEAT 8
        BLANK_LINE
        lda #[K | ((K & 3) << 4)]
        sta NUSIZ0
        lda #[(7 - K) | ((3 - (K & 3)) << 4)]
        sta NUSIZ1
        lda #[(K & 3) << 4]
        sta CTRLPF
        SHOW_LINES 3
K       SET K + 1
        REPEND
                                ; line 71
        BLANK_LINE
        lda #0
        sta NUSIZ0
        sta NUSIZ1
        sta CTRLPF
        sta ENABL
        sta GRP1                ; delayed ball enable := off
        lda #1
        sta VDELBL
        lda #2
        sta ENABL
        SHOW_LINES 2            ; 72-73
        BLANK_LINE              ; 74
        lda #0
        sta GRP1                ; delayed ball enable := on
        SHOW_LINES 2            ; 75-76
        BLANK_LINE              ; 77
        lda #0
        sta ENABL
        SHOW_LINES 2            ; 78-79
        BLANK_LINE              ; 80
        lda #0
        sta GRP1
        SHOW_LINES 2            ; 81-82
        BLANK_LINE              ; 83
        lda #1
        sta VDELP0
        lda #$FF
        sta GRP0
        SHOW_LINES 2            ; 84-85
        BLANK_LINE              ; 86
        lda #0
        sta GRP1                ; delayed GRP0 := $FF
        SHOW_LINES 2            ; 87-88
        BLANK_LINE              ; 89
        lda #0
        sta VDELP0
        lda #$0F
        sta GRP0
        SHOW_LINES 2            ; 90-91
        BLANK_LINE              ; 92
        lda #0
        sta GRP0
        sta GRP1
        sta VDELBL
        lda #2
        sta ENABL
        sta WSYNC               ; 93
        SKIP_LINES 166          ; 259
        jmp Frame

        VECTORS
