; CV test cartridge (4 KB image): 2 KB of ROM at $F800-$FFFF (the image's second half)
; and 1 KB of RAM, written at $F400-$F7FF and read at $F000-$F3FF, that starts with the
; image's first 1 KB (byte i = (i & $FF) ^ $C3).
;
; Results (see segcart.h):
;   $80      $F000 at start: the image's byte 0, $C3
;   $81      $F3FF at start: the image's byte 1023, $3C
;   $82-$A1  byte 32 i written at $F400 + 32 i as i ^ $A5, read at $F000 + 32 i
;   $A2      a read of the write port $F400: the ROM's byte $400, $CF
;   $A3      $F000 after a write to it (the read port): $A5
; Every frame: the frame count is written into RAM; $F2 = it, read back.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        sta $F4C0
        lda $F0C0
        sta $F2
        ENDM

        seg code
        org $0000
I       SET 0
        REPEAT 1024
        .byte (I & $FF) ^ $C3
I       SET I + 1
        REPEND

        org $0800
        rorg $F800
start   SEG_START
        lda $F000
        sta $80
        lda $F3FF
        sta $81
I       SET 0
        REPEAT 32
        lda #I ^ $A5
        sta $F400 + 32 * I
I       SET I + 1
        REPEND
I       SET 0
        REPEAT 32
        lda $F000 + 32 * I
        sta $82 + I
I       SET I + 1
        REPEND
        lda $F400
        sta $A2
        lda #$11
        sta $F000
        lda $F000
        sta $A3
        SEG_SHOW

        org $0C00
        rorg $FC00
        .byte $CF

        org $0FFA
        rorg $FFFA
        .word start, start, start
