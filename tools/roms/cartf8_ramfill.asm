; 8 KB F8 test cartridge: two 4 KB banks, both seen at $F000-$FFFF.
; Reading $FFF8 selects bank 0, touching $FFF9 selects bank 1; the machine starts in
; bank 1. Each bank has a 16-byte table at the same address TABLE with its own values,
; so the same "lda TABLE,x" tells which bank is mapped.
;
; Sequence:
;   bank 1: copy TABLE (bank 1: $B0 + i) to $80-$8F, $F0 = $B1,
;           switch by READING $FFF8 -> continues in bank 0
;   bank 0: copy TABLE (bank 0: $A0 + i) to $90-$9F, $F1 = $B0,
;           switch by WRITING $FFF9 -> continues in bank 1
;   bank 1: $F2 = TABLE byte 15 as now read ($BF), $FE = $4B (finished), loop forever.
; Code that runs across a switch sits at the same address in both banks.

        processor 6502
        include "vcs.h"

TABLE   = $F800
ENTRY   = $FF00                 ; reset entry in both banks
TO0     = $FF10                 ; bank 1 -> bank 0
TO1     = $FF20                 ; bank 0 -> bank 1

        seg code

; ---------------------------------------------------------------- bank 0 (file 0-4095)
        org $0000
        rorg $F000
phase0  ldx #0
copy0   lda TABLE,x
        sta $90,x
        inx
        cpx #16
        bne copy0
        lda #$B0
        sta $F1
        jmp TO1

        org $0800
        rorg TABLE
        .byte $A0,$A1,$A2,$A3,$A4,$A5,$A6,$A7,$A8,$A9,$AA,$AB,$AC,$AD,$AE,$AF

        org $0F00
        rorg ENTRY
        lda $FFF9               ; in case the machine starts here: go to bank 1
        jmp ENTRY

        org $0F10
        rorg TO0
        nop                     ; bank 1 reads $FFF8 here ...
        nop
        nop
        jmp phase0              ; ... and arrives here in bank 0

        org $0F20
        rorg TO1
        sta $FFF9               ; switch by a write
        jmp ENTRY               ; not reached: bank 1 continues at TO1 + 3

        org $0FFA
        rorg $FFFA
        .word ENTRY, ENTRY, ENTRY

; ---------------------------------------------------------------- bank 1 (file 4096-8191)
        org $1000
        rorg $F000
phase1  sei
        cld
        ldx #$FF
        txs
        ldx #0
copy1   lda TABLE,x
        sta $80,x
        inx
        cpx #16
        bne copy1
        lda #$B1
        sta $F0
        jmp TO0

phase2  lda TABLE + 15
        sta $F2
        lda #$4B
        sta $FE
done    jmp done

        org $1800
        rorg TABLE
        .byte $B0,$B1,$B2,$B3,$B4,$B5,$B6,$B7,$B8,$B9,$BA,$BB,$BC,$BD,$BE,$BF

        org $1F00
        rorg ENTRY
        lda $FFF9               ; bank 1 stays selected
        jmp phase1

        org $1F10
        rorg TO0
        lda $FFF8               ; switch by a read: the next opcode comes from bank 0
        jmp ENTRY               ; not reached

        org $1F20
        rorg TO1
        nop                     ; bank 0 writes $FFF9 here ...
        nop
        nop
        jmp phase2              ; ... and arrives here in bank 1

        org $1FFA
        rorg $FFFA
        .word ENTRY, ENTRY, ENTRY
