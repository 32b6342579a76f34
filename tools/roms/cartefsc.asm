; EFSC test cartridge: 16 banks of 4 KB switched at window offsets $FE0 + bank, with
; 128 bytes of cartridge RAM; see bigbank.h for what it does and leaves in RAM.
        processor 6502
BANKS   = 16
HOTSPOT = $FE0
SCRAM   = 1
        MAC MARKER
        .byte "EFSC"
        ENDM
        include "bigbank.h"
