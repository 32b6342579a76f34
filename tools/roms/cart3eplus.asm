; 3E+ test cartridge: 8 ROM banks of 1 KB. Bank n begins with the byte n (at slot
; offset 0); bank 0 holds the program and is the slot 3 bank at power-on ($FC00-$FFFF).
; The program
;   maps ROM banks 1..7 into slot 0 in turn (writes to $3F: slot in bits 7-6) and stores
;   the byte it then reads at $1000 into $80 + n ($81-$87),
;   maps ROM bank 2 into slot 1 with a write of $42 to $3F and stores $1400 into $88,
;   maps RAM bank 5 into slot 2 (write $85 to $3E), writes i ^ $5A through the write half
;   ($1A00 + i) and counts in $F3 the bytes read back right through the read half
;   ($1800 + i), for i = 0..127,
;   maps RAM bank 6 there, writes $77 to its first byte, maps bank 5 back and stores its
;   first byte into $89 (it must still be $5A),
; and ends with $4B in $FE.

        processor 6502
        include "vcs.h"

        seg code
        org $0000
        rorg $FC00
        .byte 0
Start   sei
        cld
        ldx #$FF
        txs
        lda #0
        sta $F3
        ldx #1
.rom    txa                     ; slot 0 = ROM bank x
        sta $3F
        lda $1000
        sta $80,x
        inx
        cpx #8
        bne .rom
        lda #$42                ; slot 1 = ROM bank 2
        sta $3F
        lda $1400
        sta $88
        lda #$85                ; slot 2 = RAM bank 5
        sta $3E
        ldx #0
.fill   txa
        eor #$5A
        sta $1A00,x
        inx
        bpl .fill
        ldx #0
.check  txa
        eor #$5A
        cmp $1800,x
        bne .next
        inc $F3
.next   inx
        bpl .check
        lda #$86                ; slot 2 = RAM bank 6
        sta $3E
        lda #$77
        sta $1A00
        lda #$85                ; bank 5 again
        sta $3E
        lda $1800
        sta $89
        lda #$4B
        sta $FE
.done   jmp .done

        org $03F0
        rorg $FFF0
        .byte "TJ3E"
        org $03FC
        rorg $FFFC
        .word Start, Start

N       SET 1
        REPEAT 7
        org N * $400
        .byte N
N       SET N + 1
        REPEND
        org $1FFF
        .byte $FF
