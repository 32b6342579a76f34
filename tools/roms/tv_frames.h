; A program whose frames are {1} lines long from one VSYNC to the next (VSYNC for
; three lines, cleared at u = 5 of line 0), with a band of colour {2} on lines 60-139
; over a background of $00. No game table knows these images, so the console has to
; judge the TV format by the frames alone.

        MAC TV_FRAMES
        seg code
        org $F000
Start   TIA_START
Frame   lda #2
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC               ; line 0
        sta COLUBK
        SKIP_LINES 60           ; line 60
        lda #{2}
        sta COLUBK
        SKIP_LINES 80           ; line 140
        lda #0
        sta COLUBK
        IF [({1}) - 143] > 200
        SKIP_LINES 200
        SKIP_LINES [({1}) - 343]
        ELSE
        SKIP_LINES [({1}) - 143]
        ENDIF
        jmp Frame               ; line {1} - 3

        VECTORS
        ENDM
