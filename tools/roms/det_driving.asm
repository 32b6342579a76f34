; Detection fixture: a driving controller in the left port, polled as a wheel must be:
; its Gray code (SWCHA bits 4 and 5) read on every 16th line of the picture (12 times a
; frame, so that a quick turn never moves it two codes between reads), each step
; counted into RAM $80 (+1 for 0 1 3 2, -1 the other way); RAM $84 = the code last
; read, times 4. The background shows the count.

        processor 6502
        include "vcs.h"
        include "det_frame.h"

        seg code
        org $F000
Start   TIA_START
        jsr Poll
        lda #0
        sta $80
Frame   DET_VBLANK 2
        DET_PICTURE
        lda $80
        sta COLUBK
        ldy #192
.line   sta WSYNC
        tya
        and #$0F
        bne .next
        jsr Poll
.next   dey
        bne .line
        sta WSYNC
        lda #0
        sta COLUBK
        DET_OVERSCAN 2
        DET_NEXT

; One read of the code: the step from the last one is added to $80. 56 cycles with
; the call, so it fits in the line it starts in.
Poll    lda SWCHA
        lsr
        lsr
        lsr
        lsr
        and #3
        sta $85                 ; the code now
        ora $84
        tax                     ; old * 4 + new
        lda $80
        clc
        adc Step,x
        sta $80
        lda $85
        asl
        asl
        sta $84
        rts

; The step from an old code (row) to a new one (column): 0 -> 1 -> 3 -> 2 -> 0 is +1.
Step    .byte  0,  1, -1,  0    ; from 0
        .byte -1,  0,  0,  1    ; from 1
        .byte  1,  0,  0, -1    ; from 2
        .byte  0, -1,  1,  0    ; from 3

        VECTORS
