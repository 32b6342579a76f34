; BFSC test cartridge: 64 banks of 4 KB switched at window offsets $F80 + bank, with
; 128 bytes of cartridge RAM; see bigbank.h for what it does and leaves in RAM.
        processor 6502
BANKS   = 64
HOTSPOT = $F80
SCRAM   = 1
        MAC MARKER
        .byte "BFSC"
        ENDM
        include "bigbank.h"
