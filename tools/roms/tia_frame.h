; Frame skeleton shared by the TIA test kernels (NTSC timing, 262 lines a frame).
;
; Line numbers in the kernels are lines of the frame: line 0 is the line in which
; VSYNC is cleared (VSYNC_FRAME). A write "at u = n" happens on the n-th CPU cycle of
; its line, counted from the end of the WSYNC that started the line; the TIA sees it at
; colour clock 3n of the line (pixel 3n - 68).

; Power-on: clear the TIA registers and RAM ($00-$FF), set the stack.
        MAC TIA_START
        sei
        cld
        ldx #$FF
        txs
        lda #0
        tax
.clear  sta $00,x
        inx
        bne .clear
        ENDM

; From within a line, to the exact start (u = 0) of the line {1} lines later (1..256).
; Uses X.
        MAC SKIP_LINES
        IF ({1}) > 1
        ldx #[({1}) - 1]
.loop   sta WSYNC
        dex
        bne .loop
        ENDIF
        sta WSYNC
        ENDM

; At the start of line 259: VSYNC for three lines, cleared at u = 5 of the next
; frame's line 0 (so the frame is 262 lines long).
        MAC VSYNC_FRAME
        lda #2
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC
        ENDM

; Waste exactly {1} CPU cycles (2..). Touches nothing but the flags (reads RAM $80).
        MAC SLEEP
        IF ({1}) & 1
        bit $80
        IF ({1}) > 3
        REPEAT (({1}) - 3) / 2
        nop
        REPEND
        ENDIF
        ELSE
        REPEAT ({1}) / 2
        nop
        REPEND
        ENDIF
        ENDM

; A band: the line this starts on is blanked (VBLANK on at u = 5) while the caller
; sets registers; SHOW_LINES then ends it and shows {1} lines, ending at the exact start (u = 0) of the
; line after them. Uses A and X.
        MAC BLANK_LINE
        lda #2
        sta VBLANK
        ENDM

        MAC SHOW_LINES
        sta WSYNC
        lda #0
        sta VBLANK
        IF ({1}) > 1
        ldx #[({1}) - 1]
.loop   sta WSYNC
        dex
        bne .loop
        ENDIF
        sta WSYNC
        ENDM

; Reset and interrupt vectors to the label Start.
        MAC VECTORS
        org $FFFC
        .word Start
        .word Start
        ENDM
