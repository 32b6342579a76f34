; VSYNC pulses without the usual three lines: on line 100 VSYNC is set and cleared 225
; colour clocks later (too short: the frame goes on); on line 150 it is set and
; cleared exactly 228 clocks later, at u = 5 of line 151, which ends the frame. So every
; frame (after the first) is 151 lines long. Background $02, line 120 $86.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        lda #$02
        sta COLUBK
Frame   sta WSYNC               ; line 1
        SKIP_LINES 99           ; 100
        lda #2
        sta VSYNC               ; u = 5
        SLEEP 70
        lda #0
        sta VSYNC               ; line 101, u = 4: 225 clocks later
        sta WSYNC               ; 102
        SKIP_LINES 18           ; 120
        lda #$86
        sta COLUBK
        sta WSYNC               ; 121
        lda #$02
        sta COLUBK
        SKIP_LINES 29           ; 150
        lda #2
        sta VSYNC               ; u = 5
        sta WSYNC               ; 151
        lda #0
        sta VSYNC               ; u = 5: 228 clocks later, the frame ends (new line 0)
        jmp Frame

        VECTORS
