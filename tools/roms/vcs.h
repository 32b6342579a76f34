; Register equates of the console's two chips, for the dasm sources of this project.
; Only the low address bits are decoded; these are the usual base addresses.

; --- TIA, write registers ($00-$2C) -------------------------------------------------
VSYNC   = $00   ; bit 1: vertical sync on/off
VBLANK  = $01   ; bit 1: blank the picture; bit 6: latch INPT4/5; bit 7: ground paddles
WSYNC   = $02   ; strobe: halt the CPU until the end of the scan line
RSYNC   = $03   ; strobe: reset the horizontal sync counter
NUSIZ0  = $04   ; player/missile 0 copies and size
NUSIZ1  = $05
COLUP0  = $06   ; colours: player/missile 0, player/missile 1, playfield/ball, background
COLUP1  = $07
COLUPF  = $08
COLUBK  = $09
CTRLPF  = $0A   ; bit 0 reflect, bit 1 score colours, bit 2 priority, bits 4-5 ball size
REFP0   = $0B   ; bit 3: mirror player 0 / 1
REFP1   = $0C
PF0     = $0D   ; playfield bits: PF0 bits 4-7, PF1 bits 7-0, PF2 bits 0-7
PF1     = $0E
PF2     = $0F
RESP0   = $10   ; strobes: put the object at the current beam position
RESP1   = $11
RESM0   = $12
RESM1   = $13
RESBL   = $14
AUDC0   = $15   ; sound: distortion (4 bits), frequency divider (5 bits), volume (4 bits)
AUDC1   = $16
AUDF0   = $17
AUDF1   = $18
AUDV0   = $19
AUDV1   = $1A
GRP0    = $1B   ; player graphics
GRP1    = $1C
ENAM0   = $1D   ; bit 1: enable missile 0 / missile 1 / ball
ENAM1   = $1E
ENABL   = $1F
HMP0    = $20   ; horizontal motion, high nibble, signed: -8..+7 (positive = left)
HMP1    = $21
HMM0    = $22
HMM1    = $23
HMBL    = $24
VDELP0  = $25   ; bit 0: vertical delay
VDELP1  = $26
VDELBL  = $27
RESMP0  = $28   ; bit 1: lock missile to its player's centre
RESMP1  = $29
HMOVE   = $2A   ; strobe: apply the motion registers
HMCLR   = $2B   ; strobe: clear the motion registers
CXCLR   = $2C   ; strobe: clear the collision latches

; --- TIA, read registers ($00-$0D; bits 7 and 6 carry the value) --------------------
CXM0P   = $00   ; collisions: missile 0 with player 1 (bit 7) / player 0 (bit 6)
CXM1P   = $01   ; missile 1 with player 0 / player 1
CXP0FB  = $02   ; player 0 with playfield / ball
CXP1FB  = $03   ; player 1 with playfield / ball
CXM0FB  = $04   ; missile 0 with playfield / ball
CXM1FB  = $05   ; missile 1 with playfield / ball
CXBLPF  = $06   ; ball with playfield (bit 7)
CXPPMM  = $07   ; player 0 with player 1 (bit 7), missile 0 with missile 1 (bit 6)
INPT0   = $08   ; paddle inputs (bit 7)
INPT1   = $09
INPT2   = $0A
INPT3   = $0B
INPT4   = $0C   ; fire buttons, bit 7 clear while pressed
INPT5   = $0D

; --- RIOT ($0280-$0297) -------------------------------------------------------------
SWCHA   = $280  ; joysticks: bits 7-4 left (right, left, down, up), bits 3-0 right; 0 = pushed
SWACNT  = $281  ; port A direction (1 = output)
SWCHB   = $282  ; switches: bit 0 RESET, bit 1 SELECT (0 = pressed), bit 3 colour/BW,
                ; bit 6 left difficulty, bit 7 right difficulty
SWBCNT  = $283  ; port B direction
INTIM   = $284  ; timer value
TIMINT  = $285  ; bit 7: timer expired
TIM1T   = $294  ; set the timer, counting every 1 / 8 / 64 / 1024 CPU cycles
TIM8T   = $295
TIM64T  = $296
T1024T  = $297
