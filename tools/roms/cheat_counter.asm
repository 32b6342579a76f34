; 4 KB test cartridge for the cheat engine: a game-like "lives" counter at a known RAM
; address, and a value the search finds at a known number of places.
;   $80  LIVES  5 at power-on; one is lost every 32 frames; after 0 the game starts
;               again at 5
;   $81  SHOWN  LIVES as the frame began, before this frame's loss: what a game would
;               draw, so it shows what the program saw at the start of every frame
;   $82  TICKS  frame counter, + 1 at the start of every frame: n - 1 after n frames,
;               as the first frame is only the start-up; a life is lost when it
;               reaches a multiple of 32
;   $83  STILL  $C7, never changes
; The table at $F800 holds four more $C7 bytes and no other ROM byte is $C7, so an
; unchanged-$C7 search over the 13-bit bus finds 12 addresses: $83 in its eight RAM
; mirrors and the four table bytes.
; Frames are 262 lines; the frame ends when VSYNC is cleared, and the next frame's first
; instructions copy and count LIVES.

        processor 6502
        include "vcs.h"
        include "tia_frame.h"

LIVES   = $80
SHOWN   = $81
TICKS   = $82
STILL   = $83

        seg code
        org $F000
Start   TIA_START
        lda #5
        sta LIVES
        lda Sevens
        sta STILL
        jmp Sync                ; the start-up is a frame of its own
Frame   lda LIVES
        sta SHOWN
        inc TICKS
        lda TICKS
        and #31
        bne Lines
        dec LIVES
        bpl Lines
        lda #5
        sta LIVES
Lines   SKIP_LINES 201      ; (not 200: "ldx #199" would add a $C7 byte)
        SKIP_LINES 58           ; start of line 259
Sync    VSYNC_FRAME
        jmp Frame

        org $F800
Sevens  .byte $C7, $C7, $C7, $C7

        VECTORS
