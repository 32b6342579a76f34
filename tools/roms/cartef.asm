; EF test cartridge: 16 banks of 4 KB switched at window offsets $FE0 + bank; see bigbank.h for what it does and leaves in RAM.
        processor 6502
BANKS   = 16
HOTSPOT = $FE0
SCRAM   = 0
        MAC MARKER
        .byte "EFEF"
        ENDM
        include "bigbank.h"
