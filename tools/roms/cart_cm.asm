; CompuMate test cartridge (16 KB): four 4 KB banks chosen by port A's D1-D0 (SWCHA),
; 2 KB of RAM over $F800-$FFFF while D4 = 0 (D5 = 1: writes store, 0: they are lost),
; the keyboard's column counter clocked by D6 and cleared by D5 while the RAM is off.
; SWACNT = $73 (D6-D4 and D1-D0 outputs). Every bank holds the same program in its lower
; half; bank k keeps MARK(k) = $1B + $20 k at $F7C0, $C0 + k at $F850 and HIGH(k) =
; $2D + $20 k at $FFC0 (those two hidden while the RAM is on).
;
; Results (see segcart.h):
;   $80      $F7C0 before port A is written: MARK(3) (all lines float high)
;   $81-$84  MARK(k) after SWCHA = $10 + k (RAM off), k = 0..3
;   $85-$88  HIGH(k) the same, read at $FFC0
;   $89      $5A stored at $F850 with SWCHA = $21 (RAM on, writing), read with $01: $5A
;   $8A      $33 stored there while the RAM reads: lost, $5A
;   $8B      $F850 with SWCHA = $12 (RAM off, bank 2): $C2
;   $8C      $F850 with SWCHA = $02 (RAM on, bank 2): $5A (the RAM is no bank's)
;   $8D, $8E pattern bytes read back right at $F800-$F87F and $FF80-$FFFF (128 each)
;   $8F      $F7C0 with SWACNT = 0 (inputs: bank 3); $90 with $73 again (SWCHA $02): MARK(2)
;   $C0      check sum of $80-$BF, shown as PF2 every frame
; Every frame: bank (frame & 3), $F2 = its MARK; then the keyboard: the counter cleared
; (SWCHA D5 = 1 with D4 = 1), and at each of 11 columns (0-9, then 0 again after the
; tenth rising edge of D6) the keys down there, bit r for row r (row 0 INPT4, row 1
; SWCHA D2, row 2 INPT5, row 3 SWCHA D3; low = down), to $B0-$BA; $BB = FUNC (INPT0) in
; bit 0, SHIFT (INPT3) in bit 1; each as the bright band $10 bits + $0E (0: black);
; $DC = INPT1 AND INPT2 (the pull-ups: $80).
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        and #3
        tay
        ora #$10
        sta SWCHA
        lda $F7C0
        sta $F2
        lda $C0
        sta $F3
        jsr scan
        ENDM

        seg code
        org 0
BANK    SET 0
        REPEAT 4
        org BANK * $1000
        rorg $F000
start   SEG_START
        lda $F7C0
        sta $80
        lda #$73
        sta SWACNT
        ldx #0
.banks  txa
        ora #$10
        sta SWCHA
        lda $F7C0
        sta $81,x
        lda $FFC0
        sta $85,x
        inx
        cpx #4
        bne .banks
        lda #$21
        sta SWCHA
        lda #$5A
        sta $F850
        lda #$01
        sta SWCHA
        lda $F850
        sta $89
        lda #$33
        sta $F850
        lda $F850
        sta $8A
        lda #$12
        sta SWCHA
        lda $F850
        sta $8B
        lda #$02
        sta SWCHA
        lda $F850
        sta $8C
        lda #$20
        sta SWCHA
        ldx #0
.fill   txa
        eor #$A5
        sta $F800,x
        sta $FF80,x
        inx
        bpl .fill
        lda #$00
        sta SWCHA
        ldx #0
.check  txa
        eor #$A5
        cmp $F800,x
        bne .next1
        inc $8D
.next1  txa
        eor #$A5
        cmp $FF80,x
        bne .next2
        inc $8E
.next2  inx
        bpl .check
        lda #$02
        sta SWCHA
        lda #$00
        sta SWACNT
        lda $F7C0
        sta $8F
        lda #$73
        sta SWACNT
        lda $F7C0
        sta $90
        SEG_CHECKSUM
        SEG_SHOW
; The keys down at each column, Y = the bank to keep showing.
scan    tya
        ora #$30
        sta SWCHA               ; D4 = 1, D5 = 1: column 0
        tya
        ora #$10
        sta SWCHA
        ldx #0
.column lda #0
        bit INPT4
        bmi .row1
        ora #1
.row1   sta $B0,x
        lda SWCHA
        eor #$FF
        and #$0C                ; D2 (row 1), D3 (row 3), set when down
        tay
        lda $B0,x
        cpy #0
        beq .row2
        cpy #$08
        beq .only3
        ora #2
        cpy #$04
        beq .row2
.only3  ora #8
.row2   bit INPT5
        bmi .store
        ora #4
.store  jsr bright
        sta $B0,x
        lda $F0
        and #3
        tay
        ora #$50
        sta SWCHA               ; D6 rises: the next column
        tya
        ora #$10
        sta SWCHA
        inx
        cpx #11
        bne .column
        lda #0
        bit INPT0
        bpl .shift
        ora #1
.shift  bit INPT3
        bpl .pulls
        ora #2
.pulls  jsr bright
        sta $BB
        lda INPT1
        and INPT2
        and #$80
        sta $DC
        rts
; Bits 0-3 in A as a bright colour of that hue ($10 a + $0E), 0 kept black.
bright  cmp #0
        beq .black
        asl
        asl
        asl
        asl
        ora #$0E
.black  rts
        org BANK * $1000 + $7C0
        .byte $1B + $20 * BANK
        org BANK * $1000 + $850
        .byte $C0 + BANK
        org BANK * $1000 + $FC0
        .byte $2D + $20 * BANK
        org BANK * $1000 + $FFA
        rorg $FFFA
        .word start, start, start
BANK    SET BANK + 1
        REPEND
