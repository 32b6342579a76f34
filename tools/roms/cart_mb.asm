; MB test cartridge (64 KB): sixteen 4 KB banks stepped one at a time by touching
; $FFF0 (bank 15 steps to 0); the machine starts in bank 1. Every bank holds the same
; program, so it runs on whatever bank a step selects; each keeps MARK(k) at $F7C0.
;
; Results (see segcart.h), MARK(k) = $10 k + $05:
;   $80      the bank at start: MARK(1)
;   $81-$8F  after each of 15 READS of $FFF0: MARK(2) .. MARK(15), MARK(0)
;   $90-$9F  after each of 16 WRITES to $FFF0: MARK(1) .. MARK(15), MARK(0)
; Every frame: one step; $F2 = the marker of the bank then shown.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $FFF0
        SEG_MARK $F2
        ENDM

        seg code
BANK    SET 0
        REPEAT 16
        org BANK * $1000
        rorg $F000
start   SEG_START
        SEG_MARK $80
        ldx #0
.reads  lda $FFF0
        lda $F7C0
        sta $81,x
        inx
        cpx #15
        bne .reads
I       SET 0
        REPEAT 16
        sta $FFF0
        SEG_MARK $90 + I
I       SET I + 1
        REPEND
        SEG_SHOW

        SEG_BANK_END $10 * BANK + $05
        REPEND
