; 4KSC test cartridge (4 KB, no banks): the Superchip's 128 bytes of RAM, written at
; $F000-$F07F and read at $F080-$F0FF. The image carries the scheme's marks: its first
; 256 bytes equal (the RAM hides them) and "SC" at $FFFA (the unused NMI vector).
;
; Results (see segcart.h):
;   $80      $A5 written at $F010, read at $F090
;   $81      RAM bytes of the pattern i ^ $5A read back right (128)
;   $82      the byte at $F0FF after the pattern: $7F ^ $5A = $25
;   $C0      check sum of $80-$BF, shown as PF2 every frame
; Every frame: the frame counter goes through the RAM; $F2 = what comes back.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        sta $F07F
        lda $F0FF
        sta $F2
        lda $C0
        sta $F3
        ENDM

        seg code
        org 0
        rorg $F000
        ds 256, $FF
start   SEG_START
        lda #$A5
        sta $F010
        lda $F090
        sta $80
        ldx #0
.fill   txa
        eor #$5A
        sta $F000,x
        inx
        bpl .fill
        ldx #0
.check  txa
        eor #$5A
        cmp $F080,x
        bne .next
        inc $81
.next   inx
        bpl .check
        lda $F0FF
        sta $82
        SEG_CHECKSUM
        SEG_SHOW

        org $FFA
        rorg $FFFA
        .byte "SC"
        .word start, start
