; CDFJ+ test cartridge (64 KB): the 2 KB driver area carries the driver's marks and
; build options (LDX # and LDY # patched in for fast fetch, operand offset 200) and the
; start values the driver's SRAM copy gives the streams; seven 4 KB banks at image $0800
; + $1000 k hold the same program; the ARM code lies past the first 32 KB, at $8000.
; Bank k keeps MARK(k) = $21 + $13 k at $F7C0.
;
; Results (see segcart.h):
;   $80      the bank at power-up: MARK(0)
;   $81-$87  after READING $FFF4 + k, k = 0..6: MARK(k);  $88 after reading $FFFB: MARK(0)
;   $89-$8F  after WRITING $FFF4 + k: MARK(k)
;   $90      DSWRITE'n bytes read back through stream 0 right (8 of i ^ $A5)
;   $91-$98  stream 0 by LDA #200: i ^ $A5, i = 0..7
;   $99      by LDX #200: $AD (the ninth byte, 8 ^ $A5);  $9A by LDY #200: $AC
;   $9B-$9D  stream 1, which the ARM code points at $50 with two bytes a read: $10 $12 $14
;   $9E-$9F  the audio sample by LDA #235, one read behind: 0, then $0C
;   $A0      LDA #199, below the operand window: $C7
;   $A1      $4B: the fast jump through stream 33 arrived
;   $C0      check sum of $80-$BF, shown as PF2 every frame
; Every frame: bank (frame & 7; 7 is $FFFB: bank 0); $F2 = its marker.
        processor 6502
        include "vcs.h"
        include "segcart.h"

        MAC FRAME_HOOK
        lda $F0
        and #7
        tax
        lda $FFF4,x
        lda $F7C0
        sta $F2
        lda $C0
        sta $F3
        ENDM

DSWRITE = $FFF0
DSPTR   = $FFF1
SETMODE = $FFF2
CALLFN  = $FFF3

        seg code
; The driver area (its code is modelled by the emulator; only what the game and the
; detection read of it is here).
        org 0
        .byte 0                 ; (the image starts at byte 0)
        org $0020
        .long $10ADAB1E
        org $0098               ; stream pointers (16.16), as the driver's copy holds them
        .long $00400000         ; stream 0 at display data $40
        org $011C
        .long $00600000         ; stream 33 (fast jump) at $60
        org $0124               ; increments
        .long $00000100         ; stream 0: one byte a read
        org $0184
        .byte "PLUSCDFJ"
        .long 1
        org $01B0
        .long $40000870         ; voice 0's samples: display data $70
        org $034C
        .byte $A2               ; LDX # fetches
        org $0350
        .byte $A0               ; LDY # fetches
        org $03E0
        .byte 200               ; operand offset

BANK    SET 0
        REPEAT 7
        org $0800 + BANK * $1000
        rorg $F000
start   SEG_START
        lda $F7C0
        sta $80
        ldx #0
.reads  lda $FFF4,x
        lda $F7C0
        sta $81,x
        inx
        cpx #8
        bne .reads
I       SET 0
        REPEAT 7
        sta $FFF4 + I
        lda $F7C0
        sta $89 + I
I       SET I + 1
        REPEND
        lda $FFF4               ; bank 0 from here on
; Display data, with fast fetch off: $40-$49 i ^ $A5, $50-$55 $10-$15, the jump target at
; $60, the sample byte at $70.
        lda #$00
        sta DSPTR
        lda #$40
        sta DSPTR
        ldx #0
.dd     txa
        eor #$A5
        sta DSWRITE
        inx
        cpx #10
        bne .dd
        lda #$00
        sta DSPTR
        lda #$50
        sta DSPTR
        ldx #$10
.dd1    stx DSWRITE
        inx
        cpx #$16
        bne .dd1
        lda #$00
        sta DSPTR
        lda #$60
        sta DSPTR
        lda #<arrived
        sta DSWRITE
        lda #>arrived
        sta DSWRITE
        lda #$00
        sta DSPTR
        lda #$70
        sta DSPTR
        lda #$C7
        sta DSWRITE
        lda #$FF
        sta CALLFN              ; the ARM code sets up stream 1
        lda #$00
        sta SETMODE             ; fast fetch on, samples
I       SET 0
        REPEAT 8
        lda #200
        sta $91 + I
I       SET I + 1
        REPEND
        ldx #200
        stx $99
        ldy #200
        sty $9A
        lda #201
        sta $9B
        lda #201
        sta $9C
        lda #201
        sta $9D
        lda #235
        sta $9E
        lda #235
        sta $9F
        lda #199
        sta $A0
        jmp $0000               ; fast jump: to "arrived" through stream 33
        brk
arrived lda #$4B
        sta $A1
        ldx #0
.check  txa
        eor #$A5
        cmp $91,x
        bne .next
        inc $90
.next   inx
        cpx #8
        bne .check
        lda #$FF
        sta SETMODE             ; fast fetch off for the frame loop
        SEG_CHECKSUM
        SEG_SHOW

        org $0800 + BANK * $1000 + $7C0
        rorg $F7C0
        .byte $21 + $13 * BANK

        IF BANK == 0
        org $0800 + $FF4
        rorg $FFF4
        .long $40001FDC         ; the ARM stack
        .long $00008001         ; CALLFN's entry: Thumb code at $8000
        ENDIF
        org $0800 + BANK * $1000 + $FFC
        rorg $FFFC
        .word start, start
BANK    SET BANK + 1
        REPEND

; The ARM code (Thumb): stream 1 to display data $50, two bytes a read; back to the
; driver.
        org $8000
        rorg $8000
        .word $4803             ; LDR r0, [pc, #12] -> $8010
        .word $4904             ; LDR r1, [pc, #16] -> $8014
        .word $6041             ; STR r1, [r0, #4]    pointer 1
        .word $4A04             ; LDR r2, [pc, #16] -> $8018
        .word $2302             ; MOVS r3, #2
        .word $021B             ; LSLS r3, r3, #8
        .word $6013             ; STR r3, [r2, #0]    increment 1 = $200
        .word $4770             ; BX lr
        .long $40000098
        .long $00500000
        .long $40000128
        org $FFFF
        .byte 0
