; MC test cartridge (128 KB): 128 ROM blocks of 1 KB and 32 KB of RAM in 64 blocks of
; 512 bytes, seen through four 1 KB segments ($F000, $F400, $F800, $FC00). A write to
; $3C+s sets segment s's register: with bit 7 set it shows ROM block (value & $7F), with
; it clear RAM block (value & $3F), written in the segment's lower 512 bytes and read in
; its upper 512. Reading the reset vector sets a boot lock that shows block 127 in
; segment 3 until the program touches $F000-$FBFF. Block 127 holds the program, which
; sets segment 3 to it before leaving the lock; every block k keeps MARK(k) at its
; offset $3C0. The registers are written with absolute stores (no zero-page store to
; $3F), so the image is taken for MC, not 3F, by the type detection.
;
; Results (see segcart.h), MARK(k) = (11 k mod 256) ^ $5A:
;   $80-$83  segment 0 ($F3C0) showing ROM blocks 0, 1, 64, 126: their markers
;   $84      segment 1 ($F7C0) showing block 2: MARK(2)
;   $85      segment 2 ($FBC0) showing block 3: MARK(3)
;   $86-$88  RAM blocks 0, 5, 63 in segment 1: written $60 + b at $F400, read at $F600
;   $89      RAM block 5 seen in segment 2 ($FA00): $65
;   $8A      a read of segment 1's write half ($F400, block 5): 0
;   $8B      then its read half ($F600): 0 (the read above cleared the byte)
;   $8C      $FFC0 with segment 3 set to block 126 after reading $FFFC (locked): MARK(127)
;   $8D      INPT4 read through the cartridge's page
; Every frame: segment 0 shows ROM block (frame & 63), $F2 = its marker; segment 1 RAM
; block 9 gets the frame count, $F3 = it read back; $F1 = INPT4.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        and #$3F
        ora #$80
        sta.w $003C
        lda $F3C0
        sta $F2
        lda #9
        sta.w $003D
        lda $F0
        sta $F410
        lda $F610
        sta $F3
        lda INPT4
        sta $F1
        ENDM

        seg code
        org 0
        .byte 0                 ; (the image starts at byte 0)
BLOCK   SET 0
        REPEAT 127
        org BLOCK * $400 + $3C0
        .byte ((11 * BLOCK) & $FF) ^ $5A
BLOCK   SET BLOCK + 1
        REPEND

        org $1FC00
        rorg $FC00
start   SEG_START               ; runs in the locked segment 3 (its writes clear $3C-$3F)
        lda #$FF
        sta.w $003F             ; segment 3: block 127, this program, also once unlocked
        lda #$80
        sta.w $003C
        lda $F3C0               ; (touching segment 0 ends the boot lock)
        sta $80
        lda #$81
        sta.w $003C
        lda $F3C0
        sta $81
        lda #$80 + 64
        sta.w $003C
        lda $F3C0
        sta $82
        lda #$80 + 126
        sta.w $003C
        lda $F3C0
        sta $83
        lda #$82
        sta.w $003D
        lda $F7C0
        sta $84
        lda #$83
        sta.w $003E
        lda $FBC0
        sta $85
        ldx #0
        stx $003D
        lda #$60
        sta $F400
        ldx #5
        stx $003D
        lda #$65
        sta $F400
        ldx #63
        stx $003D
        lda #$9F
        sta $F400
        ldx #0
        stx $003D
        lda $F600
        sta $86
        ldx #5
        stx $003D
        lda $F600
        sta $87
        ldx #63
        stx $003D
        lda $F600
        sta $88
        ldx #5
        stx $003E
        lda $FA00
        sta $89
        lda $F400
        sta $8A
        lda $F600
        sta $8B
        lda $FFFC               ; boot lock on
        lda #$80 + 126
        sta.w $003F
        lda $FFC0
        sta $8C
        lda #$FF
        sta.w $003F             ; back to this program before the lock ends
        lda $F000
        lda INPT4
        sta $8D
        SEG_SHOW

        org $1FFC0
        rorg $FFC0
        .byte ((11 * 127) & $FF) ^ $5A
        org $1FFFA
        rorg $FFFA
        .word start, start, start
