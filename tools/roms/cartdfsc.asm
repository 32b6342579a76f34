; DFSC test cartridge: 32 banks of 4 KB switched at window offsets $FC0 + bank, with
; 128 bytes of cartridge RAM; see bigbank.h for what it does and leaves in RAM.
        processor 6502
BANKS   = 32
HOTSPOT = $FC0
SCRAM   = 1
        MAC MARKER
        .byte "DFSC"
        ENDM
        include "bigbank.h"
