; 4 KB test cartridge: fills the RIOT RAM with a known pattern and stops.
;   $80 + i  =  i EOR $5A   for i = 0 .. 125
;   $FE      =  $4B         written last: the program got to the end
;   $FF      =  the value read back from $80 (checks that RAM reads work)
; Then it loops forever.

        processor 6502
        include "vcs.h"

        seg code
        org $F000

start   sei
        cld
        ldx #$FF
        txs
        ldx #0
fill    txa
        eor #$5A
        sta $80,x
        inx
        cpx #126
        bne fill
        lda $80
        sta $FF
        lda #$4B
        sta $FE
done    jmp done

        org $FFFA
        .word start             ; NMI
        .word start             ; RESET
        .word start             ; IRQ/BRK
