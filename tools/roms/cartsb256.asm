; SB test cartridge: 64 banks of 4 KB selected by any access to $0800 + bank and its
; mirrors: read here at $0880 + bank (a RIOT RAM mirror, $80 + bank), written at
; $0A80 + bank (a mirror of the RIOT's ports and timer, which the program does not use);
; see bigbank.h.
        processor 6502
BANKS   = 64
HOTSPOT = 0
SCRAM   = 0
READHOT = $0880
WRITEHOT = $0A80
        MAC MARKER
        ENDM
        include "bigbank.h"
