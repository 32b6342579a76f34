; Power-cycle multi-game test cartridge (8 KB): four games of 2 KB, game g at image
; $800 g; each power-on shows the next. Game g leaves its number and marks and shows its
; own colour, so the picture tells which game runs.
;
; Results (see segcart.h), for game g:
;   $80      g
;   $81      the byte at $F7C0 (2 KB mirrored: the same as $FFC0): $31 + $22 g
;   $82      the byte at $FFC0: $31 + $22 g
;   $C0      check sum of $80-$BF, shown as PF2 every frame
; Every frame: $F2 = the game's colour, $16 + $40 g.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $FFC1
        sta $F2
        lda $C0
        sta $F3
        ENDM

        seg code
GAME    SET 0
        REPEAT 4
        org GAME * $800
        rorg $F800
start   SEG_START
        lda #GAME
        sta $80
        lda $F7C0
        sta $81
        lda $FFC0
        sta $82
        SEG_CHECKSUM
        SEG_SHOW

        org GAME * $800 + $7C0
        rorg $FFC0
        .byte $31 + $22 * GAME, $16 + $40 * GAME
        org GAME * $800 + $7FA
        rorg $FFFA
        .word start, start, start
GAME    SET GAME + 1
        REPEND
