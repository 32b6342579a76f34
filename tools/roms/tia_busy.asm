; A busy picture for the drawing benchmark: 192 lines with every object enabled, an
; HMOVE per line, the playfield rewritten in both halves and the colours changed, so
; that a line is drawn in many spans with many object combinations. The objects drift
; across the screen from frame to frame.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

        seg code
        org $F000
Start   TIA_START
        sta WSYNC
        SKIP_LINES 1
Frame   VSYNC_FRAME             ; line 0
        lda #2
        sta VBLANK
        lda #$10
        sta HMP0
        lda #$F0
        sta HMP1
        lda #$20
        sta HMM0
        lda #$E0
        sta HMM1
        lda #$30
        sta HMBL
        lda #$25
        sta NUSIZ0
        lda #$16
        sta NUSIZ1
        lda #$21
        sta CTRLPF
        lda #2
        sta ENAM0
        sta ENAM1
        sta ENABL
        lda #$86
        sta COLUP0
        lda #$C8
        sta COLUP1
        sta WSYNC               ; 1
        SKIP_LINES 36           ; 37
        lda #0
        sta VBLANK
        ldy #192
Line    sta WSYNC
        sta HMOVE               ; u = 3
        tya                     ; 5
        sta COLUBK              ; 8
        sta GRP0                ; 11
        eor #$FF                ; 13
        sta GRP1                ; 16
        sta PF0                 ; 19
        lda Pattern,y           ; 23
        sta PF1                 ; 26
        sta COLUPF              ; 29
        eor #$55                ; 31
        sta PF2                 ; 34
        sta PF0                 ; 37 (right half)
        sta PF1                 ; 40
        tya                     ; 42
        sta PF2                 ; 45
        sta COLUBK              ; 48
        dey
        bne Line                ; lines 37-228
        lda #2
        sta VBLANK
        SKIP_LINES 30           ; 259
        jmp Frame

        org $FE00
Pattern
        REPEAT 256
        .byte [(. * 37) & $FF]
        REPEND

        VECTORS
