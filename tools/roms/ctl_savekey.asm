; A SaveKey in the right port, driven as the AtariVox/SaveKey drivers drive it: SDA
; (pin 3, SWCHA bit 2) open-drain (kept 0 in SWCHA, pulled low by making it an output
; in SWACNT), SCL (pin 4, bit 3) an output. At power-on it reads the byte at $3000,
; writes it back plus one, waits the write time and reads it again: bands 0-7 show the
; byte read last, band 8 that the device acknowledged its device byte, band 9 that the
; value read back is the one written. So each run of the program on the same SaveKey
; file counts one up (a new device reads $FF, so the first run shows 0).

        processor 6502
        include "vcs.h"
        include "ctl_bands.h"

DDR     = $90                   ; SWACNT as last written
BYTE    = $91
ACKS    = $92
WANT    = $93

        seg code
        org $F000
        CTL_FRAME

Setup   lda #$08
        sta DDR
        sta SWACNT              ; SCL out, SDA released
        sta SWCHA               ; SCL high
        lda #0
        sta ACKS
        jsr Address             ; random read of $3000
        jsr I2cStart
        lda #$A1
        jsr Write
        jsr Read
        jsr I2cStop
        clc
        adc #1
        sta WANT
        jsr Address             ; the write
        lda WANT
        jsr Write
        jsr I2cStop
        ldx #100                ; more than the 5 ms write time (80 lines)
.busy   sta WSYNC
        dex
        bne .busy
        lda #0
        sta ACKS
        jsr Address             ; read it back
        jsr I2cStart
        lda #$A1
        jsr Write
        jsr Read
        jsr I2cStop
        sta $80
        lda ACKS                ; bit 0: every device/address byte acknowledged
        eor #1
        and #1
        sta $81
        lda $80
        cmp WANT
        bne .differ
        lda $81
        ora #2
        sta $81
.differ lda #0
        sta SWACNT
        rts

; START, $A0, $30, $00 (ACKS bit 0 set when any is not acknowledged).
Address jsr I2cStart
        lda #$A0
        jsr Write
        lda #$30
        jsr Write
        lda #$00
        jmp Write

SdaLow  lda DDR
        ora #$04
        bne SetDdr
SdaHigh lda DDR
        and #$FB
SetDdr  sta DDR
        sta SWACNT
        rts
SclHigh lda #$08
        sta SWCHA
        rts
SclLow  lda #$00
        sta SWCHA
        rts

I2cStart jsr SdaHigh
        jsr SclHigh
        jsr SdaLow
        jmp SclLow

I2cStop pha
        jsr SdaLow
        jsr SclHigh
        jsr SdaHigh
        pla
        rts

; Sends A, MSB first, then reads the ACK bit (a NACK sets ACKS bit 0).
Write   sta BYTE
        ldx #8
.bit    asl BYTE
        bcc .zero
        jsr SdaHigh
        jmp .clock
.zero   jsr SdaLow
.clock  jsr SclHigh
        jsr SclLow
        dex
        bne .bit
        jsr SdaHigh
        jsr SclHigh
        lda SWCHA
        and #$04
        beq .ack
        lda #1
        ora ACKS
        sta ACKS
.ack    jmp SclLow

; Reads a byte into A and NACKs it (the last byte of a read).
Read    jsr SdaHigh
        ldx #8
.rbit   jsr SclHigh
        lda SWCHA
        and #$04
        cmp #$04                ; carry = the bit
        rol BYTE
        jsr SclLow
        dex
        bne .rbit
        jsr SdaHigh             ; NACK
        jsr SclHigh
        jsr SclLow
        lda BYTE
        rts

ReadInput
ReadLate
        rts

        VECTORS
