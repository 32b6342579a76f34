; X07 test cartridge (64 KB): sixteen 4 KB banks, the same program in each, switched by
; accesses below the window: A11 = 1 with low nibble $D selects bank A7-A4 ($080D bank
; 0 ... $08FD bank 15, also through the mirrors $0F8D ...); from bank 14 or 15, any TIA
; access selects 14 + A6. Bank k keeps MARK(k) = $10 k + $07 at $F7C0.
;
; Results (see segcart.h):
;   $80      the bank at power-up: MARK(0)
;   $81-$90  after READING $080D + $10 k, k = 0..15: MARK(k)
;   $91-$A0  after WRITING $080D + $10 k (k < 8) or $0A0D + $10 k: MARK(k)
;   $A1      after reading $0F8D (a mirror: bank 8): MARK(8)
;   $A2      bank 3, then reading $00 and $40 (TIA): MARK(3), no change
;   $A3      bank 14, then reading $00: MARK(14);  $A4 then reading $40: MARK(15)
;   $A5      bank 15, then writing $2D (TIA, A6 = 0): MARK(14)
;   $C0      check sum of $80-$BF, shown as PF2 every frame
; Every frame: bank (frame & 15) by a form-1 read; $F2 = its marker.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        asl
        asl
        asl
        asl
        tax
        lda $080D,x
        SEG_MARK $F2
        lda $C0
        sta $F3
        ENDM

        seg code
BANK    SET 0
        REPEAT 16
        org BANK * $1000
        rorg $F000
start   SEG_START
        SEG_MARK $80
        ldx #0
        ldy #0
.reads  lda $080D,x
        lda $F7C0
        sta $0081,y
        iny
        txa
        clc
        adc #$10
        tax
        bne .reads
; Banks 8-15 through the RIOT mirror at $0A80 (A9 = 1): at $0880 the writes would
; land in the RAM, on these results.
I       SET 0
        REPEAT 16
        IF I < 8
        sta $080D + $10 * I
        ELSE
        sta $0A0D + $10 * I
        ENDIF
        SEG_MARK $91 + I
I       SET I + 1
        REPEND
        lda $0F8D
        SEG_MARK $A1
        lda $083D
        lda $00
        lda $40
        SEG_MARK $A2
        lda $08ED
        lda $00
        SEG_MARK $A3
        lda $40
        SEG_MARK $A4
        lda #0
        sta $2D
        SEG_MARK $A5
        SEG_CHECKSUM
        SEG_SHOW

        SEG_BANK_END $10 * BANK + $07
        REPEND
