; For the debugger's tests: an undocumented opcode and then a halting one, after a few RAM
; writes through every indexed mode.

        processor 6502
        include "vcs.h"

PTR     = $80                   ; a pointer to $0090
        seg code
        org $F000
Start   sei
        cld
        ldx #$FF
        txs
        lda #$90
        sta PTR
        lda #0
        sta PTR+1
        ldx #2
        ldy #3
        lda #$11
        sta $90,x               ; $92
        lda #$22
        sta (PTR),y             ; $93
        lda #$33
        ldx #4
        sta ($7C,x)             ; through PTR: $90
        inc $93
Illegal lax $92                 ; undocumented: A = X = $11
Halt    .byte $02               ; jam
        jmp Start

        org $FFFC
        .word Start
        .word Start
