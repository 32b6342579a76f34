; 3F test cartridge (8 KB): four 2 KB banks. A write to the TIA's addresses $00-$3F
; selects bank (value mod 4) for the lower segment ($F000-$F7FF); the upper segment
; ($F800-$FFFF) always shows the last bank, which holds the program. Every TIA write
; of the program selects a bank too, so the program reads the lower segment only right
; after its own store to $3F. Bank k has MARK(k) at its offset $7C0 ($F7C0). Its
; stores to $3F mark the image as 3F for the type detection.
;
; Results (see segcart.h), MARK(k) = $2C + $30 k:
;   $80      the lower segment at start: MARK(0)
;   $81-$84  after writing k to $3F, k = 0..3: MARK(k)
;   $85      after writing 5 (past the last bank): MARK(1)
;   $86      after writing 2 to $3D: MARK(2)
;   $87      after then READING $3F (a TIA read, no switch): MARK(2)
;   $88      INPT4 read through the cartridge's page at the self-test
; Every frame: bank (frame & 3); $F2 = its marker; $F1 = INPT4.
        processor 6502
        include "vcs.h"
        include "segcart.h"
        include "tigerbanks.h"

        MAC FRAME_HOOK
        lda $F0
        and #3
        sta $3F
        lda $F7C0
        sta $F2
        lda INPT4
        sta $F1
        ENDM

        seg code
        TIGER_BANKS

        org $1800
        rorg $F800
start   SEG_START               ; (its writes to $00-$3F leave bank 0 selected)
        TIGER_ROM_TEST
        lda #5
        sta $3F
        lda $F7C0
        sta $85
        lda #2
        sta.w $003D
        lda $F7C0
        sta $86
        lda $3F
        lda $F7C0
        sta $87
        lda INPT4
        sta $88
        SEG_SHOW

        TIGER_END
