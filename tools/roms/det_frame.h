; The frame of the controller-detection fixtures (NTSC): three lines of VSYNC, the
; vertical blank timed to 37 lines, the picture, the overscan timed to 30 lines. A
; fixture's frame starts at the label Frame.
        include "tia_frame.h"

; VSYNC, then the vertical blank's timer; {1} is the VBLANK value of the blank ($02, or
; $82 to dump the pot lines as well).
        MAC DET_VBLANK
        lda #{1}
        sta VBLANK
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC
        lda #43
        sta TIM64T
        ENDM

; The rest of the vertical blank waited out; the picture starts (VBLANK 0, which also
; lets go of the pot lines) at the start of a line.
        MAC DET_PICTURE
.vwait  lda INTIM
        bne .vwait
        sta WSYNC
        lda #0
        sta VBLANK
        ENDM

; The overscan's blank ({1}: VBLANK value) and timer.
        MAC DET_OVERSCAN
        lda #{1}
        sta VBLANK
        lda #35
        sta TIM64T
        ENDM

; The rest of the overscan waited out, then the next frame.
        MAC DET_NEXT
.owait  lda INTIM
        bne .owait
        jmp Frame
        ENDM
