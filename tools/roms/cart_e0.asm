; E0 test cartridge (8 KB): eight 1 KB slices seen through four 1 KB segments. Reading
; or writing $FFE0+k puts slice k into segment 0 ($F000), $FFE8+k into segment 1
; ($F400), $FFF0+k into segment 2 ($F800); segment 3 ($FC00) always shows slice 7,
; which holds the program. Slice k has MARK(k) at its offset $3C0.
;
; Results (see segcart.h), MARK(k) = $1A + $20 k:
;   $80-$82  the markers of segments 0-2 at start: MARK(4), MARK(5), MARK(6)
;   $83-$8A  segment 0 after READING $FFE0+k, k = 0..7: MARK(k)
;   $8B-$92  segment 1 after reading $FFE8+k;  $93-$9A segment 2 after reading $FFF0+k
;   $9B-$B2  the same three times eight after WRITING each hot spot
;   $B3      segment 0 after selecting slice 1 and then reading $FFF8 (no hot spot): MARK(1)
;   $B4      the byte read at $FFF8: slice 7's byte $3F8, $E0
; Every frame: segment 0 gets slice (frame & 7); $F2 = its marker.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        and #7
        tax
        lda $FFE0,x
        lda $F3C0
        sta $F2
        ENDM

        seg code
        org 0
        .byte 0                 ; (the image starts at byte 0)
SLICE   SET 0
        REPEAT 7
        org SLICE * $400 + $3C0
        .byte $1A + $20 * SLICE
SLICE   SET SLICE + 1
        REPEND

        org $1C00
        rorg $FC00
start   SEG_START
        lda $F3C0
        sta $80
        lda $F7C0
        sta $81
        lda $FBC0
        sta $82
        ldx #0
.read   lda $FFE0,x
        lda $F3C0
        sta $83,x
        lda $FFE8,x
        lda $F7C0
        sta $8B,x
        lda $FFF0,x
        lda $FBC0
        sta $93,x
        inx
        cpx #8
        bne .read
K       SET 0
        REPEAT 8
        sta $FFE0 + K
        lda $F3C0
        sta $9B + K
        sta $FFE8 + K
        lda $F7C0
        sta $A3 + K
        sta $FFF0 + K
        lda $FBC0
        sta $AB + K
K       SET K + 1
        REPEND
        sta $FFE1
        lda $FFF8
        sta $B4
        lda $F3C0
        sta $B3
        SEG_SHOW

        org $1FC0
        rorg $FFC0
        .byte $1A + $20 * 7
        org $1FF8
        rorg $FFF8
        .byte $E0
        org $1FFA
        rorg $FFFA
        .word start, start, start
