; Body of the large-bank test cartridges (cartef.asm, cartefsc.asm, ...): the same
; program in every 4 KB bank, so execution goes on at the next address whatever bank a
; switch selects. The including file sets
;   BANKS    number of 4 KB banks
;   HOTSPOT  window offset whose access selects bank 0 (bank b at HOTSPOT + b)
;   SCRAM    1 when 128 bytes of RAM are written at $F000-$F07F and read at $F080-$F0FF
; and defines the macro MARKER (the scheme's name bytes, put at $FFF4 of the last bank).
; Each bank keeps its number at IDADDR. The program
;   fills the cartridge RAM (if any) with i ^ $5A,
;   selects every bank by READING its hot spot (lda READHOT,x) and stores the number it
;   then sees at IDADDR into $80 + b,
;   selects every bank by WRITING its hot spot (one sta WRITEHOT+b each, no indexed dummy
;   read) and counts in $F1 the banks whose number showed up,
;   counts in $F3 the RAM bytes read back right through the read port,
; and ends with $4B in $FE (ZP $F0 = BANKS as a check of the assembly).

IDADDR  = $F800
; Where the program reads and writes to switch (the including file may set other
; addresses that select bank 0 + b at READHOT + b and WRITEHOT + b).
        IFNCONST READHOT
READHOT = $F000 + HOTSPOT
        ENDIF
        IFNCONST WRITEHOT
WRITEHOT = $F000 + HOTSPOT
        ENDIF

BANK    SET 0
        REPEAT BANKS

        org BANK * $1000
        rorg $F000
        .byte 0                 ; (the image starts at the bank's first byte)

        org BANK * $1000 + $200
        rorg $F200
Start   sei
        cld
        ldx #$FF
        txs
        lda #0
        sta $F1
        sta $F3
        lda #BANKS
        sta $F0
        IF SCRAM
        ldx #0
.fill   txa
        eor #$5A
        sta $F000,x
        inx
        bpl .fill
        ENDIF
        ldx #0
.byread lda READHOT,x
        lda IDADDR
        sta $80,x
        inx
        cpx #BANKS
        bne .byread
B       SET 0
        REPEAT BANKS
        sta WRITEHOT + B
        lda IDADDR
        cmp #B
        bne .+4
        inc $F1
B       SET B + 1
        REPEND
        IF SCRAM
        ldx #0
.check  txa
        eor #$5A
        cmp $F080,x
        bne .next
        inc $F3
.next   inx
        bpl .check
        ENDIF
        lda #$4B
        sta $FE
.done   jmp .done

        org BANK * $1000 + $800
        rorg IDADDR
        .byte BANK

        IF BANK == BANKS - 1
        org BANK * $1000 + $FF4
        rorg $FFF4
        MARKER
        ENDIF

        org BANK * $1000 + $FFA
        rorg $FFFA
        .word Start, Start, Start

BANK    SET BANK + 1
        REPEND
