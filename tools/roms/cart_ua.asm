; UA test cartridge (8 KB): two 4 KB banks filling the window, switched by touching
; bus address $0220 (bank 0) or $0240 (bank 1), both in the TIA's range. Both banks hold
; the same program, so it runs on whatever bank a switch selects; each keeps MARK(k)
; at $F7C0.
;
; Results (see segcart.h), MARK(0) = $4E, MARK(1) = $8E:
;   $80  the bank at start: MARK(0)
;   $81  after READING $0240: MARK(1)      $82  after reading $0220: MARK(0)
;   $83  after WRITING $0240: MARK(1)      $84  after writing $0220: MARK(0)
;   $85  INPT4 read at $022C, through the cartridge's page of $0220
;   $86  the bank after that read: MARK(0)
; Every frame: bank (frame & 1); $F2 = its marker; $F1 = INPT4 read at $022C.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        lsr
        bcs .one
        lda $0220
        jmp .shown
.one    lda $0240
.shown  SEG_MARK $F2
        lda $022C
        sta $F1
        ENDM

        seg code
BANK    SET 0
        REPEAT 2
        org BANK * $1000
        rorg $F000
start   SEG_START
        SEG_MARK $80
        lda $0240
        SEG_MARK $81
        lda $0220
        SEG_MARK $82
        lda #0                  ; (the TIA sees these writes: VSYNC and HMP0 off)
        sta $0240
        SEG_MARK $83
        lda #0
        sta $0220
        SEG_MARK $84
        lda $022C
        sta $85
        SEG_MARK $86
        SEG_SHOW

        SEG_BANK_END $4E + $40 * BANK
        REPEND
