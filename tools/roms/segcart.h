; Shared by the segment-scheme test cartridges (cart_e0.asm, cart_e7.asm, cart_3f.asm,
; cart_3e.asm, cart_ua.asm, cart_fe.asm, cart_mb.asm, cart_cv.asm, cart_mc.asm ...): the
; start-up, the frame loop that shows what the self-test found, and the pieces of the
; 4 KB-bank cartridges (the marker check after a switch, the end of each bank).
;
; RIOT RAM after the self-test:
;   $80-$BF  results (each file lists its own), shown as 64 bands of background colour
;            three lines high
;   $F0      frame counter, shown as PF1
;   $F1      INPT4 read through the cartridge's pages, every frame (schemes that watch
;            the TIA's addresses)
;   $F2      playfield colour, $F3 PF2 pattern: set every frame by the file's FRAME_HOOK
;            from what its banks show then, so the picture follows the bank registers
;   $FE      $4B: the self-test has finished
; The stack lives below $F0.

; Clears the TIA and RAM ($00-$FF) and sets the stack.
        MAC SEG_START
        sei
        cld
        ldx #0
        txa
.clear  sta $00,x
        inx
        bne .clear
        ldx #$EF
        txs
        ENDM

; Marks the self-test finished and runs NTSC frames of 262 lines forever, calling the
; file's FRAME_HOOK macro once a frame in the vertical blank (it may use A, X and Y).
        MAC SEG_SHOW
        lda #$4B
        sta $FE
.frame  lda #2
        sta WSYNC
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC
        lda #2
        sta VBLANK
        inc $F0
        FRAME_HOOK
        ldx #36
.vblank sta WSYNC
        dex
        bne .vblank
        lda $F2
        sta COLUPF
        lda $F0
        sta PF1
        lda $F3
        sta PF2
        sta WSYNC
        lda #0
        sta VBLANK
        ldy #0
.band   lda $80,y
        sta COLUBK
        sta WSYNC
        sta WSYNC
        sta WSYNC
        iny
        cpy #64
        bne .band
        lda #0
        sta COLUBK
        sta PF1
        sta PF2
        lda #2
        sta VBLANK
        ldx #30
.over   sta WSYNC
        dex
        bne .over
        jmp .frame
        ENDM

; The check sum of the results: $C0 = $80 EOR $81 ... EOR $BF (cartridges whose
; FRAME_HOOK shows it as the PF2 pattern, so it is on the screen).
        MAC SEG_CHECKSUM
        lda #0
        ldx #$3F
.sum    eor $80,x
        dex
        bpl .sum
        sta $C0
        ENDM

; The marker of the bank shown now (each bank keeps its own at $F7C0) stored to {1}:
; what a test records after each switch.
        MAC SEG_MARK
        lda $F7C0
        sta {1}
        ENDM

; The end of bank BANK of a cartridge of 4 KB banks, each built at image BANK * $1000
; for $F000: its marker {1} at $F7C0, the vectors to `start`; then BANK counts on.
        MAC SEG_BANK_END
        org BANK * $1000 + $7C0
        rorg $F7C0
        .byte {1}

        org BANK * $1000 + $FFA
        rorg $FFFA
        .word start, start, start
BANK    SET BANK + 1
        ENDM
