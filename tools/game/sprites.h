; Player graphics, 8 rows each, BOTTOM ROW FIRST (the play kernel indexes them with
; the row number counted upwards from the object's lowest row).

ShipGfx                         ; the player's cannon, pointing up
        .byte %01100110
        .byte %00100100
        .byte %11111111
        .byte %11111111
        .byte %01111110
        .byte %00111100
        .byte %00011000
        .byte %00011000

SaucerGfx                       ; the target
        .byte %01000010
        .byte %00100100
        .byte %01111110
        .byte %11111111
        .byte %11011011
        .byte %01111110
        .byte %00111100
        .byte %00011000
