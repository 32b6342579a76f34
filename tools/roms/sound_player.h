/* Plays a frame as blocks of 3, 255 and {1} - 258 lines, since X counts at most 255 per block; 262
   lines make 3 + 255 + 4. The counter in $80 runs on across frames, and its wrap from 255 to 0
   leaves the staircase unbroken because AUDV0 takes four bits. */
; A per-scanline sample player for the sound tests: every line of every frame writes
; AUDV0 once, at u = 10, with a counter that goes up by one a line (AUDC0 and AUDF0 stay
; 0, so channel 0 is a 4-bit DAC): a 16-step staircase, one step a scanline. Frames are
; {1} lines long (259 to 513) with VSYNC for the first three.

; {1} lines (1..255), each writing the next level at u = 10. Uses A and X.
        MAC PLAY_LINES
        ldx #{1}
.line   sta WSYNC
        inc $80                 ; u = 5
        lda $80                 ; u = 8
        sta AUDV0               ; the write at u = 10
        dex
        bne .line
        ENDM

        MAC SOUND_PLAYER
        seg code
        org $F000
Start   TIA_START
Frame   lda #2
        sta VSYNC               ; late in the last line of the previous frame
        PLAY_LINES 3
        lda #0
        sta VSYNC               ; line 0, after its write
        PLAY_LINES 255
        PLAY_LINES [({1}) - 258]
        jmp Frame

        VECTORS
        ENDM
