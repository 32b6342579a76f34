; 3E test cartridge (8 KB): four 2 KB ROM banks as in 3F, plus 32 KB of RAM in 32 blocks
; of 1 KB. A write to $3F selects ROM bank (value mod 4) for the lower segment, a write
; to $3E RAM block (value & 31), read at $F000-$F3FF and written at $F400-$F7FF; no
; other address selects anything. The upper segment ($F800-$FFFF) always shows the last
; bank, which holds the program. Bank k has MARK(k) at its offset $7C0 ($F7C0). Its
; stores to $3F and $3E mark the image as 3E for the type detection.
;
; Results (see segcart.h), MARK(k) = $2C + $30 k:
;   $80      the lower segment at start: MARK(0)
;   $81-$84  after writing k to $3F, k = 0..3: MARK(k)
;   $85-$A4  RAM block b, b = 0..31: written at $F400 as (7 b) ^ $5A with block b
;            selected, read back at $F000 after all 32 were written: (7 b) ^ $5A
;   $A5      the number of blocks whose last byte ($F7FF, written b) read back right
;            at $F3FF: 32
;   $A6      $F000 after writing $22 to $3E (block 2): (7 * 2) ^ $5A = $54
;   $A7      $F000 after then writing 1 to $3D (selects nothing): $54
;   $A8      after writing 1 to $3F: MARK(1)
;   $A9      INPT4 read through the cartridge's page at the self-test
; Every frame: ROM bank (frame & 3), $F2 = its marker; then RAM block (frame / 2 & 31),
; the frame counter written into it and $F3 = its byte $10; $F1 = INPT4.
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
        lda $F0
        lsr
        and #31
        sta $3E
        lda $F0
        sta $F410
        lda $F010
        sta $F3
        lda INPT4
        sta $F1
        ENDM

        seg code
        TIGER_BANKS

        org $1800
        rorg $F800
start   SEG_START
        TIGER_ROM_TEST
        ldx #0
.write  txa
        sta $3E
        stx $F7FF               ; the block's last byte: b
        asl
        asl
        asl
        stx $F5
        sec
        sbc $F5                 ; 8 b - b = 7 b
        eor #$5A
        sta $F400
        inx
        cpx #32
        bne .write
        ldx #0
.check  txa
        sta $3E
        lda $F000
        sta $85,x
        cpx $F3FF
        bne .next
        inc $A5
.next   inx
        cpx #32
        bne .check
        lda #$22
        sta $3E
        lda $F000
        sta $A6
        lda #1
        sta.w $003D
        lda $F000
        sta $A7
        lda #1
        sta $3F
        lda $F7C0
        sta $A8
        lda INPT4
        sta $A9
        SEG_SHOW

        TIGER_END
