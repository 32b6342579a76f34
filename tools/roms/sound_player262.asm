; The per-scanline sample player with frames of 262 lines.
        processor 6502
        include "vcs.h"
        include "tia_frame.h"
        include "sound_player.h"
        SOUND_PLAYER 262
