; DF test cartridge: 32 banks of 4 KB switched at window offsets $FC0 + bank; see bigbank.h for what it does and leaves in RAM.
        processor 6502
BANKS   = 32
HOTSPOT = $FC0
SCRAM   = 0
        MAC MARKER
        .byte "DFDF"
        ENDM
        include "bigbank.h"
