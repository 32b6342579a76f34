; A short frame (7 lines) for the trace test: WSYNC from the middle of a line, RESP0 and
; HMOVE at known cycles, a counted WSYNC loop with a taken and a falling-through branch.
; The trace of its second frame is checked by hand in tests/scripts/runner_trace.sh.

        processor 6502
        include "vcs.h"

        seg code
        org $F000
Start   sei
        cld
        ldx #$FF
        txs
        lda #$F0                ; P0 moves one pixel right at each HMOVE
        sta HMP0
Frame   lda #2
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC               ; the frame ends here: the next starts on this line
        sta WSYNC
        nop                     ; line 1
        sta RESP0
        sta WSYNC
        sta HMOVE               ; line 2
        ldx #2
Wait    sta WSYNC
        dex
        bne Wait
        jmp Frame

        org $FFFC
        .word Start
        .word Start
