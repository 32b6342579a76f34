; WD test cartridge (8 KB): eight 1 KB banks shown through four 1 KB segments in one of
; eight arrangements, picked by any access to $30-$3F ($38-$3F act as $30-$37); 64 bytes
; of RAM read at $F000-$F03F and written at $F040-$F07F. Bank k keeps MARK(k) =
; $1A + $20 k at its offset $3C0. The program runs in segment 3 ($FC00), which shows
; bank 3, 3, 7, 3, 7, 6, 5, 1 in arrangements 0-7: those banks carry the same program.
;
; Results (see segcart.h):
;   $80-$9F  after READING $30 + a, a = 0..7: the markers of segments 0-3 (4 bytes each)
;   $A0-$BF  the same after WRITING $38 + a
;   $C0      check sum of $80-$BF, shown as PF2 every frame
;   $C1      $5A written at $F045, read at $F005;  $C2  the same read at $F045
;   $C3      RAM bytes of the 64-byte pattern read back right (64)
;   $C4      after reading $37 (arrangement 7), segment 0's marker: MARK(6)
; Every frame: arrangement (frame & 7) by reading $30 + that; $F2 = segment 0's marker.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        and #7
        tax
        lda $30,x
        lda $F3C0
        sta $F2
        lda $C0
        sta $F3
        ENDM

        seg code
        org 0
        .byte 0                 ; (the image starts at byte 0)
BANK    SET 0
        REPEAT 8
        IF BANK == 1 || BANK == 3 || BANK >= 5
        org BANK * $400
        rorg $FC00
start   SEG_START
        ldx #0
        ldy #0
.reads  lda $30,x
        jsr marks
        inx
        cpx #8
        bne .reads
        ldx #0
.writes sta $38,x
        jsr marks
        inx
        cpx #8
        bne .writes
        lda #$5A
        sta $F045
        lda $F005
        sta $C1
        lda $F045
        sta $C2
        ldx #0
.fill   txa
        eor #$A5
        sta $F040,x
        inx
        cpx #64
        bne .fill
        ldx #0
.check  txa
        eor #$A5
        cmp $F000,x
        bne .next
        inc $C3
.next   inx
        cpx #64
        bne .check
        lda $37
        lda $F3C0
        sta $C4
        SEG_CHECKSUM
        SEG_SHOW
; The markers the four segments show, to $0080,y and up.
marks   lda $F3C0
        sta $0080,y
        iny
        lda $F7C0
        sta $0080,y
        iny
        lda $FBC0
        sta $0080,y
        iny
        lda $FFC0
        sta $0080,y
        iny
        rts
        ENDIF
        org BANK * $400 + $3C0
        .byte $1A + $20 * BANK
        IF BANK == 1 || BANK == 3 || BANK >= 5
        org BANK * $400 + $3FA
        rorg $FFFA
        .word start, start, start
        ENDIF
BANK    SET BANK + 1
        REPEND
