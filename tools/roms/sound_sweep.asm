; Tone sweep for the sound tests (4 KB, NTSC frames of 262 lines). The frames run in
; segments of 64 (1.067 s at 60 frames/s); at the first line of segment s channel 0 is
; set from the tables below, once:
;   s  0..31: AUDC 4 (square wave), AUDF s, AUDV 15    (pitch, aliasing)
;   s 32..47: AUDC s - 32, AUDF 31, AUDV 15            (each distortion's bit pattern)
;   s 48..63: AUDC 4, AUDF 31, AUDV s - 48             (volume steps)
; From segment 64 on channel 0 is silent (AUDV 0). Channel 1 stays silent throughout.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

frameLo = $80
frameHi = $81
scratch = $82

        seg code
        org $F000
Start   TIA_START
Frame   VSYNC_FRAME             ; line 0
        lda frameLo
        and #63
        bne .same
        lda frameHi             ; segment = frame / 64
        asl
        asl
        sta scratch
        lda frameLo
        lsr
        lsr
        lsr
        lsr
        lsr
        lsr
        ora scratch
        cmp #64
        bcs .quiet
        tax
        lda audcTable,x
        sta AUDC0
        lda audfTable,x
        sta AUDF0
        lda audvTable,x
        sta AUDV0
        jmp .same
.quiet  lda #0
        sta AUDV0
.same   inc frameLo
        bne .counted
        inc frameHi
.counted
        SKIP_LINES 255          ; line 255
        SKIP_LINES 4            ; line 259
        jmp Frame

audcTable
        .byte 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4
        .byte 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4
        .byte 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
        .byte 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4
audfTable
        .byte 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
        .byte 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
        .byte 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31
        .byte 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31
audvTable
        .byte 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15
        .byte 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15
        .byte 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15
        .byte 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15

        VECTORS
