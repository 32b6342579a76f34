; BF test cartridge: 64 banks of 4 KB switched at window offsets $F80 + bank; see bigbank.h for what it does and leaves in RAM.
        processor 6502
BANKS   = 64
HOTSPOT = $F80
SCRAM   = 0
        MAC MARKER
        .byte "BFBF"
        ENDM
        include "bigbank.h"
