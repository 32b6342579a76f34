; Supercharger test program with two tape loads, packed into a tape image by
; vcsplay-artape (tools/artape) with configuration $0F: RAM bank 0 at $F000-$F7FF, RAM
; bank 2 at $F800-$FFFF, writes on. Each 4 KB half of this file is one load, laid out
; as it appears at $F000-$FFFF; its reset vector is the load's start address.
;
; Load 0: a blue screen with a yellow band over lines 80-111. It counts frames in
; cartridge RAM ($F800), written through the Supercharger's delayed write (the latch
; from a read of $F000 + value, stored by the access five distinct bus accesses later),
; and after 30 frames asks the BIOS for load 1.
; Load 1: a red screen with two green bars (PF1 = $F0); its frame counter lives in RIOT
; RAM at $A0, and $A1 holds the byte at $F801 of load 1 ($5A: load 1 replaced bank 2).

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code

; ---------------------------------------------------------------- load 0
        org $0000
        rorg $F000
        ds 256, 0               ; $F000-$F0FF: accesses here latch data, no code

Start0  cld
        ldx #$FF
        txs
        lda #0
        sta CTRLPF              ; the BIOS leaves the playfield reflected
Frame0  jsr Sync
        ; counter + 1 into cartridge RAM
        ldx $F800
        inx
        lda $F000,x             ; latch X
        nop                     ; 2 distinct accesses (opcode, operand dummy read)
        lda $F800               ; 3 more (operands, then $F800): the store
        ; picture: 80 blue lines, a yellow band of 32, 80 blue lines
        ldy #80
        jsr Lines
        lda #$FF
        sta PF0
        sta PF1
        sta PF2
        ldy #32
        jsr Lines
        lda #0
        sta PF0
        sta PF1
        sta PF2
        ldy #80
        jsr Lines
        jsr Overscan
        lda $F800
        cmp #30
        bcc Frame0

        ; Load 1 through the BIOS: load number in $FA, the BIOS mapped above bank 0
        ; (configuration $04, latched from $F004 and applied by $FFF8), enter $F800.
        lda #1
        sta $FA
        lda $F004
        lda $FFF8
        jmp $F800

; Vertical sync and blank; sets the colours.
Sync
        VSYNC_FRAME
        ldy #37
        jsr Lines
        lda #0
        sta VBLANK
        lda #$84
        sta COLUBK
        lda #$1E
        sta COLUPF
        rts

; Y lines.
Lines   sta WSYNC
        dey
        bne Lines
        rts

Overscan lda #2
        sta VBLANK
        ldy #30
        jsr Lines
        rts

        org $0800
        rorg $F800
        .byte 0                 ; frame counter
        .byte $A5

        org $0FFC
        rorg $FFFC
        .word Start0, Start0

; ---------------------------------------------------------------- load 1
        org $1000
        rorg $F000
        ds 256, 0

Start1  cld
        ldx #$FF
        txs
        lda #0
        sta CTRLPF              ; the BIOS leaves the playfield reflected
        lda $F801
        sta $A1
Frame1
        VSYNC_FRAME
        ldy #37
        jsr Lines1
        lda #0
        sta VBLANK
        lda #$44
        sta COLUBK
        lda #$C6
        sta COLUPF
        lda #$F0
        sta PF1
        inc $A0
        ldy #192
        jsr Lines1
        lda #2
        sta VBLANK
        ldy #30
        jsr Lines1
        jmp Frame1

Lines1  sta WSYNC
        dey
        bne Lines1
        rts

        org $1800
        rorg $F800
        .byte 0
        .byte $5A

        org $1FFC
        rorg $FFFC
        .word Start1, Start1
