; The four 2 KB ROM banks of the 3F and 3E test cartridges (cart_3f.asm, cart_3e.asm).
; Bank k keeps MARK(k) = $2C + $30 k at its offset $7C0 ($F7C0 in the lower segment);
; the last bank is the fixed upper segment and holds the program from $F800.

; The image's start with the markers of banks 0-2; the program follows at org $1800.
        MAC TIGER_BANKS
        org 0
        .byte 0                 ; (the image starts at byte 0)
.bank   SET 0
        REPEAT 3
        org .bank * $800 + $7C0
        .byte $2C + $30 * .bank
.bank   SET .bank + 1
        REPEND
        ENDM

; Results $80 (the lower segment as found) and $81-$84 (after writing k to $3F).
        MAC TIGER_ROM_TEST
        lda $F7C0
        sta $80
.k      SET 0
        REPEAT 4
        lda #.k
        sta $3F
        lda $F7C0
        sta $81 + .k
.k      SET .k + 1
        REPEND
        ENDM

; The last bank's marker and the vectors to `start`.
        MAC TIGER_END
        org $1FC0
        rorg $FFC0
        .byte $2C + $30 * 3
        org $1FFA
        rorg $FFFA
        .word start, start, start
        ENDM
