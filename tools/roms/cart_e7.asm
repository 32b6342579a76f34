; E7 test cartridge (16 KB): eight 2 KB slices and 2 KB of RAM. The lower segment
; ($F000-$F7FF) shows slice k after touching $FFE0+k (k = 0..6), or with $FFE7 the 1 KB
; RAM block, written at $F000-$F3FF and read at $F400-$F7FF. The upper segment holds
; a 256-byte RAM block chosen by touching $FFE8+b, written at $F800-$F8FF and read at
; $F900-$F9FF, and slice 7 from $FA00, which holds the program. Slices 0-6 have MARK(k)
; at their offset $7C0 ($F7C0).
;
; Results (see segcart.h), MARK(k) = $1A + $20 k:
;   $80      the lower segment at start: MARK(0)
;   $81-$87  after READING $FFE0+k, k = 0..6: MARK(k)
;   $88-$8E  after WRITING $FFE0+k: MARK(k)
;   $8F-$9E  1 KB block (selected by reading $FFE7): byte 64 i written at $F000 + 64 i
;            as i ^ $A5, read back at $F400 + 64 i, i = 0..15
;   $9F      its last byte, written at $F3FF as $3C, read at $F7FF
;   $A0      $F400 after slice 0 and then WRITING $FFE7: $A5 (the block is kept)
;   $A1-$A4  256-byte block b (selected by reading $FFE8+b, written $C0+b at $F800,
;            then selected again by WRITING $FFE8+b) read at $F900: $C0+b
;   $A5-$A8  the same for byte $FF, written $D0+b at $F8FF, read at $F9FF: $D0+b
;   $A9      a read of the write port $F800: slice 7's byte 0, $E7
; Every frame: lower slice (frame & 7), 256-byte block (frame & 3); $F2 = $F7C0, which
; shows a marker or (slice 7) the RAM.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        and #7
        tax
        lda $FFE0,x
        lda $F7C0
        sta $F2
        txa
        and #3
        tax
        lda $FFE8,x
        lda $F0
        sta $F8C0
        lda $F9C0
        sta $F3
        ENDM

        seg code
        org 0
        .byte 0                 ; (the image starts at byte 0)
SLICE   SET 0
        REPEAT 7
        org SLICE * $800 + $7C0
        .byte $1A + $20 * SLICE
SLICE   SET SLICE + 1
        REPEND

        org $3800               ; slice 7's first 512 bytes are seen only by peek
        .byte $E7

        org $3A00
        rorg $FA00
start   SEG_START
        lda $F7C0
        sta $80
        ldx #0
.read   lda $FFE0,x
        lda $F7C0
        sta $81,x
        inx
        cpx #7
        bne .read
K       SET 0
        REPEAT 7
        sta $FFE0 + K
        lda $F7C0
        sta $88 + K
K       SET K + 1
        REPEND
        lda $FFE7
I       SET 0
        REPEAT 16
        lda #I ^ $A5
        sta $F000 + 64 * I
I       SET I + 1
        REPEND
        lda #$3C
        sta $F3FF
I       SET 0
        REPEAT 16
        lda $F400 + 64 * I
        sta $8F + I
I       SET I + 1
        REPEND
        lda $F7FF
        sta $9F
        lda $FFE0
        sta $FFE7
        lda $F400
        sta $A0
        ldx #0
.blocks lda $FFE8,x
        txa
        ora #$C0
        sta $F800
        eor #$10
        sta $F8FF
        inx
        cpx #4
        bne .blocks
B       SET 0
        REPEAT 4
        sta $FFE8 + B
        lda $F900
        sta $A1 + B
        lda $F9FF
        sta $A5 + B
B       SET B + 1
        REPEND
        lda $F800
        sta $A9
        SEG_SHOW

        org $3FFA
        rorg $FFFA
        .word start, start, start
