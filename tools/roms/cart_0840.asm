; 0840 test cartridge (8 KB): two 4 KB banks, the same program in each, switched by
; accesses below the window with A11 = 1: A6 = 0 ($0800) selects bank 0, A6 = 1
; ($0840) bank 1. Bank k keeps MARK(k) = $C3 + $11 k at $F7C0.
;
; Results (see segcart.h):
;   $80      the bank at power-up: MARK(0)
;   $81      after reading $0840: MARK(1);   $82 after reading $0800: MARK(0)
;   $83      after writing $0840: MARK(1);   $84 after writing $0800: MARK(0)
;   $85      after NOP $0FFF (A6 = 1): MARK(1)
;   $86      after reading $0A80 (a RIOT mirror, A6 = 0): MARK(0)
;   $87      after reading $0040 (A11 = 0): MARK(0), no change
;   $88      after reading $08C0 (a RAM mirror, A6 = 1): MARK(1)
;   $C0      check sum of $80-$BF, shown as PF2 every frame
; Every frame: bank (frame & 1); $F2 = its marker.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        lsr
        bcc .b0
        lda $0840
        bcs .shown
.b0     lda $0800
.shown  SEG_MARK $F2
        lda $C0
        sta $F3
        ENDM

        seg code
BANK    SET 0
        REPEAT 2
        org BANK * $1000
        rorg $F000
start   SEG_START
        SEG_MARK $80
        lda $0840
        SEG_MARK $81
        lda $0800
        SEG_MARK $82
        lda #0
        sta $0840
        SEG_MARK $83
        lda #0
        sta $0800
        SEG_MARK $84
        .byte $0C, $FF, $0F     ; NOP $0FFF
        SEG_MARK $85
        lda $0A80
        SEG_MARK $86
        lda $0040
        SEG_MARK $87
        lda $08C0
        SEG_MARK $88
        SEG_CHECKSUM
        SEG_SHOW

        SEG_BANK_END $C3 + $11 * BANK
        REPEND
