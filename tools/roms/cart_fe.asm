; FE test cartridge (8 KB): the address the CPU uses picks the bank. The first 4 KB
; run at $F000-$FFFF (address bit 13 set), the second at $D000-$DFFF (bit 13 clear);
; JSR and RTS move between them. Each bank keeps MARK(k) at its offset $7C0.
;
; Results (see segcart.h), MARK(0) = $3E, MARK(1) = $7E:
;   $80  $F7C0: MARK(0)      $81  $D7C0: MARK(1)      $82  $17C0 (bit 13 clear): MARK(1)
;   $83  $D1, written by code of the second bank called with JSR $D000
;   $84  MARK(0), read at $F7C0 by that code
;   $85  $F1, written by code of the first bank it called in turn
;   $86  $F0, written by the first bank after the RTS back
;   $87  $F7C0 after a write to it (writes change nothing): MARK(0)
; Every frame: a JSR into the second bank returns MARK(1) + frame count in $F2.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        jsr hook1
        sta $F2
        ENDM

        seg code
; ---------------------------------------------------------------- $F000: image 0-4095
        org $0000
        rorg $F000
start   SEG_START
        lda $F7C0
        sta $80
        lda $D7C0
        sta $81
        lda $17C0
        sta $82
        jsr sub1
        lda #$F0
        sta $86
        lda #0
        sta $F7C0
        lda $F7C0
        sta $87
        SEG_SHOW

sub0    lda #$F1
        sta $85
        rts

        org $07C0
        rorg $F7C0
        .byte $3E

        org $0FFA
        rorg $FFFA
        .word start, start, start

; ---------------------------------------------------------------- $D000: image 4096-8191
        org $1000
        rorg $D000
sub1    lda #$D1
        sta $83
        lda $F7C0
        sta $84
        jsr sub0
        rts

hook1   lda $D7C0
        clc
        adc $F0
        rts

        org $17C0
        rorg $D7C0
        .byte $7E

        org $1FFF
        .byte 0                 ; (the image ends at byte 8191)
