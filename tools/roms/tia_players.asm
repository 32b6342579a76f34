; Players in every NUSIZ mode, plain and reflected.
; Colours: background $02, player 0 $86, player 1 $C8.
; P0 at column 12 with GRP0 = $C5, P1 at column 99 with GRP1 = $E1.
; Band k = 0..15 (blank line 39 + 4k, shown lines 40 + 4k .. 42 + 4k):
;   NUSIZ0 = k & 7, NUSIZ1 = 7 - (k & 7); REFP0 set and REFP1 clear when k >= 8,
;   the other way round below.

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
        SLEEP 22
        sta RESP0               ; u = 25, hpos 75: column 12
        sta WSYNC               ; line 2
        SLEEP 51
        sta RESP1               ; u = 54, hpos 162: column 99
        sta WSYNC               ; line 3
        lda #$02
        sta COLUBK
        lda #$86
        sta COLUP0
        lda #$C8
        sta COLUP1
        lda #$C5
        sta GRP0
        lda #$E1
        sta GRP1
        sta WSYNC               ; line 4
        SKIP_LINES 35           ; line 39

K       SET 0
        REPEAT 16
        BLANK_LINE
        lda #[K & 7]
        sta NUSIZ0
        lda #[7 - (K & 7)]
        sta NUSIZ1
        lda #[(K / 8) * 8]
        sta REFP0
        lda #[8 - (K / 8) * 8]
        sta REFP1
        SHOW_LINES 3
K       SET K + 1
        REPEND
                                ; line 103
        BLANK_LINE
        sta WSYNC               ; 104
        SKIP_LINES 155          ; 259
        jmp Frame

        VECTORS
