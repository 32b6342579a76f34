; SAUCER PATROL - the bundled game (4 KB cartridge, NTSC).
;
; Steer the cannon at the bottom left and right with the joystick and shoot the saucer
; that sweeps across the top with the fire button. Each hit scores a point (top left)
; and the saucer speeds up every ten points; it drops bombs, and every bomb that hits
; the cannon costs one of three lives (top right). When no lives are left the game
; stops; the fire button (after a second) or the RESET switch starts a new one.
;
; Objects: player 0 = cannon, player 1 = saucer, missile 0 = the shot, missile 1 = the
; bomb, playfield = the score digits and the ground. Sound: channel 0 the shot, channel
; 1 the hits. Frame: 3 lines VSYNC, 37 lines VBLANK and 30 lines overscan timed with
; the RIOT timer, 192 visible lines counted with WSYNC.
;
; Play-area coordinates: rows 0 (bottom) to 79 (top), two scan lines each; x 0-159 as
; given to the positioning routine. Hits are found by comparing coordinates.

        processor 6502
        include "../roms/vcs.h"

; ------------------------------------------------------------------------ constants
ROWS        = 80                ; play-area rows (160 scan lines)
SHIP_Y      = 2                 ; lowest row of the cannon
SHIP_H      = 8
SAUCER_Y    = 66                ; lowest row of the saucer
SAUCER_H    = 8
SHOT_H      = 3                 ; rows of the shot and of the bomb
BOMB_H      = 3
SHOT_SPEED  = 3                 ; rows per frame (not more than SHOT_H: cannot skip)
NONE        = $F0               ; row of an inactive shot/bomb: never drawn
X_MIN       = 8
X_MAX       = 144
START_LIVES = 3

COL_SKY     = $80               ; dark blue
COL_GROUND  = $C4               ; green
COL_DIGITS  = $0E               ; white
COL_SHIP    = $1E               ; yellow
COL_DEAD    = $06               ; grey cannon after the game
COL_SAUCER  = $46               ; red
COL_FLASH   = $0E               ; a hit saucer flashes white

; ------------------------------------------------------------------------ RAM
        seg.u vars
        org $80
frame       ds 1                ; frame counter
rand        ds 1                ; 8-bit shift-register random number
shipX       ds 1
saucerX     ds 1
saucerLeft  ds 1                ; 0: moving right, 1: moving left
shotX       ds 1
shotY       ds 1                ; lowest row of the shot, NONE when there is none
bombX       ds 1
bombY       ds 1
score       ds 1                ; BCD, 00-99
lives       ds 1
fireSnd     ds 1                ; frames left of each sound
hitSnd      ds 1
boomSnd     ds 1
overTime    ds 1                ; 0 while playing, then frames since the game ended
flash       ds 1                ; frames the hit saucer still flashes (and stays put)
p0next      ds 1                ; what the kernel writes at the start of the next row
p1next      ds 1
m0next      ds 1
m1next      ds 1
scoreRows   ds 5                ; PF1 of the score line, bottom row first
livesRows   ds 5                ; PF1 of the right half (lives digit)
temp        ds 1

; ------------------------------------------------------------------------ code
        seg code
        org $F000

Start
        sei
        cld
        ldx #$FF
        txs
        lda #0
        ldx #$80                ; clear the RAM ($80-$FF)
ClearRam
        sta $00,x
        inx
        bne ClearRam
        ldx #$2C                ; and the TIA registers from NUSIZ0 up
ClearTia
        sta $00,x
        dex
        cpx #NUSIZ0
        bcs ClearTia

        lda #$A7                ; any non-zero start for the random numbers
        sta rand
        lda #$10                ; missiles two pixels wide, one copy of each player
        sta NUSIZ0
        sta NUSIZ1
        lda #COL_SKY
        sta COLUBK
        jsr NewGame

; ------------------------------------------------------------------------ frame loop
Frame
        lda #2                  ; VSYNC for three lines (VBLANK stays on)
        sta WSYNC
        sta VBLANK
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC

        lda #44                 ; INTIM reaches 0 after 43 * 64 cycles, in the
                                ; middle of the 37th line
        sta TIM64T
        jsr GameLogic
        jsr Sounds
        jsr BuildDigits
        jsr SetColours
        jsr PlaceObjects
WaitVblank
        lda INTIM
        bne WaitVblank

        ; ---------------------------------------------------- 192 visible lines
        ; Each WSYNC below ends one line: 3 + 20 + 4 + 160 + 4 + 1 = 192.
        sta WSYNC
        lda #0
        sta VBLANK
        sta p0next
        sta p1next
        sta m0next
        sta m1next
        sta WSYNC               ; 3 lines of sky above the digits
        sta WSYNC
        sta WSYNC

        ; Score line, 20 lines (5 digit rows x 4 lines). PF1 is written twice per
        ; line: for the left half before it is drawn (score), and again after the
        ; left copy is done and before the right copy starts (CPU cycles 39-54) for
        ; the lives digit.
        ldx #19
ScoreLine
        sta WSYNC               ;  0
        txa                     ;  2
        lsr                     ;  4
        lsr                     ;  6
        tay                     ;  8   digit row = line / 4
        lda scoreRows,y         ; 12
        sta PF1                 ; 15
        lda livesRows,y         ; 19
        ldy #4                  ; 21
ScoreDelay
        dey
        bne ScoreDelay          ; 40
        nop                     ; 42
        sta PF1                 ; 45   right half
        dex
        bpl ScoreLine

        sta WSYNC               ; 4 lines between the digits and the play area
        lda #0
        sta PF1
        lda #COL_GROUND
        sta COLUPF
        sta WSYNC
        sta WSYNC
        sta WSYNC

        ; Play area: 80 rows of two lines. Line A writes the graphics worked out
        ; on the previous row (so every write lands in the horizontal blank) and
        ; works out the missiles; line B works out the players.
        ldx #ROWS - 1
PlayRow
        sta WSYNC
        lda p0next
        sta GRP0
        lda p1next
        sta GRP1
        lda m0next
        sta ENAM0
        lda m1next
        sta ENAM1

        txa                     ; shot: row - shotY below SHOT_H?
        sec
        sbc shotY
        cmp #SHOT_H
        lda #0
        bcs NoShot
        lda #2
NoShot
        sta m0next
        txa                     ; bomb
        sec
        sbc bombY
        cmp #BOMB_H
        lda #0
        bcs NoBomb
        lda #2
NoBomb
        sta m1next

        sta WSYNC
        txa                     ; cannon: row - SHIP_Y below SHIP_H?
        sec
        sbc #SHIP_Y
        tay
        lda #0
        cpy #SHIP_H
        bcs NoShip
        lda ShipGfx,y
NoShip
        sta p0next
        txa                     ; saucer
        sec
        sbc #SAUCER_Y
        tay
        lda #0
        cpy #SAUCER_H
        bcs NoSaucer
        lda SaucerGfx,y
NoSaucer
        sta p1next
        dex
        bpl PlayRow

        ; Ground, 4 lines.
        sta WSYNC
        lda #$FF
        sta PF0
        sta PF1
        sta PF2
        lda #0
        sta GRP0
        sta GRP1
        sta ENAM0
        sta ENAM1
        sta WSYNC
        sta WSYNC
        sta WSYNC

        ; ---------------------------------------------------- overscan, 30 lines
        sta WSYNC
        lda #36                 ; INTIM reaches 0 after 35 * 64 cycles, in the
        sta TIM64T              ; middle of the 30th line
        lda #2
        sta VBLANK
        lda #0
        sta PF0
        sta PF1
        sta PF2
WaitOverscan
        lda INTIM
        bne WaitOverscan
        jmp Frame

; ------------------------------------------------------------------------ game rules
NewGame
        lda #76
        sta shipX
        lda #X_MIN
        sta saucerX
        lda #0
        sta saucerLeft
        sta score
        sta overTime
        sta flash
        sta fireSnd
        sta hitSnd
        sta boomSnd
        lda #NONE
        sta shotY
        sta bombY
        lda #START_LIVES
        sta lives
        rts

GameLogic
        inc frame
        lda rand                ; next random number (taps $B4, period 255)
        lsr
        bcc NoTap
        eor #$B4
NoTap
        sta rand

        lda SWCHB               ; RESET switch (bit 0 clear while pressed)
        lsr
        bcs NoReset
        jmp NewGame
NoReset
        lda overTime
        beq Playing
        cmp #255                ; game over: count up to 255 and wait
        beq OverCount
        inc overTime
OverCount
        lda overTime
        cmp #60                 ; fire restarts after a second
        bcc OverDone
        bit INPT4
        bmi OverDone
        jmp NewGame
OverDone
        rts

Playing
        ; --- cannon: two pixels per frame, kept on the screen
        bit SWCHA               ; N = bit 7 (right), V = bit 6 (left); 0 = pushed
        bmi NotRight
        lda shipX
        cmp #X_MAX
        bcs NotRight
        inc shipX
        inc shipX
NotRight
        bit SWCHA
        bvs NotLeft
        lda shipX
        cmp #X_MIN + 1
        bcc NotLeft
        dec shipX
        dec shipX
NotLeft

        ; --- fire: a new shot when none is flying
        bit INPT4               ; bit 7 clear while the button is down
        bmi NoFire
        lda shotY
        cmp #ROWS
        bcc NoFire
        lda shipX
        clc
        adc #3                  ; the middle of the cannon
        sta shotX
        lda #SHIP_Y + SHIP_H
        sta shotY
        lda #12
        sta fireSnd
NoFire

        ; --- the shot climbs and leaves at the top
        lda shotY
        cmp #ROWS
        bcs ShotDone
        clc
        adc #SHOT_SPEED
        cmp #ROWS
        bcc ShotStore
        lda #NONE
ShotStore
        sta shotY
ShotDone

        ; --- the saucer: sweeps, or waits while it flashes after a hit
        lda flash
        beq SaucerMoves
        dec flash
        bne SaucerDone
        lda rand                ; reappear somewhere else
        and #$7F
        clc
        adc #X_MIN
        sta saucerX
        jmp SaucerDone
SaucerMoves
        jsr SaucerSpeed         ; A = pixels per frame
        sta temp
        lda saucerLeft
        bne GoLeft
        lda saucerX
        clc
        adc temp
        cmp #X_MAX
        bcc SaucerStore
        lda #1
        sta saucerLeft
        lda #X_MAX
        bne SaucerStore         ; always
GoLeft
        lda saucerX
        sec
        sbc temp
        bcc TurnRight
        cmp #X_MIN
        bcs SaucerStore
TurnRight
        lda #0
        sta saucerLeft
        lda #X_MIN
SaucerStore
        sta saucerX
SaucerDone

        ; --- the shot against the saucer: rows overlap and x within reach
        lda flash
        bne NoHit
        lda shotY
        cmp #SAUCER_Y - SHOT_H + 1
        bcc NoHit
        cmp #SAUCER_Y + SAUCER_H
        bcs NoHit
        lda shotX
        sec
        sbc saucerX
        clc
        adc #1                  ; shot (2 px) over saucer (8 px): -1 .. 7
        cmp #9
        bcs NoHit
        sed
        lda score
        clc
        adc #1
        sta score
        cld
        lda #NONE
        sta shotY
        lda #20
        sta flash
        lda #15
        sta hitSnd
NoHit

        ; --- bombs: one at a time, dropped now and then by a sweeping saucer
        lda bombY
        cmp #ROWS
        bcc BombFalls
        lda flash
        bne BombDone
        lda rand
        and #$1F
        bne BombDone
        lda saucerX
        clc
        adc #3
        sta bombX
        lda #SAUCER_Y - BOMB_H
        sta bombY
        jmp BombDone
BombFalls
        sec
        sbc #1
        bcs BombStore
        lda #NONE               ; reached the ground
BombStore
        sta bombY
        cmp #SHIP_Y + SHIP_H    ; the bomb against the cannon
        bcs BombDone
        lda bombX
        sec
        sbc shipX
        clc
        adc #1
        cmp #9
        bcs BombDone
        lda #NONE
        sta bombY
        lda #30
        sta boomSnd
        dec lives
        bne BombDone
        lda #1                  ; no lives left: the game is over
        sta overTime
        lda #NONE
        sta shotY
BombDone
        rts

; Saucer speed in pixels per frame: 1, then 2 from 10 points, 3 from 30 points.
SaucerSpeed
        lda score
        cmp #$30
        bcs Speed3
        cmp #$10
        bcs Speed2
        lda #1
        rts
Speed2
        lda #2
        rts
Speed3
        lda #3
        rts

; ------------------------------------------------------------------------ sound
Sounds
        lda fireSnd             ; channel 0: a rising pure tone for the shot
        beq Ch0Off
        dec fireSnd
        sta AUDV0               ; volume 12 .. 1
        lda #4
        sta AUDC0
        lda fireSnd
        clc
        adc #4
        sta AUDF0
        jmp Ch1
Ch0Off
        sta AUDV0
Ch1
        lda boomSnd             ; channel 1: the cannon hit (low noise) first,
        beq NoBoom
        dec boomSnd
        lsr
        sta AUDV1               ; volume 15 .. 0
        lda #8
        sta AUDC1
        lda #28
        sta AUDF1
        rts
NoBoom
        lda hitSnd              ; then the saucer hit (high noise)
        beq Ch1Off
        dec hitSnd
        sta AUDV1               ; volume 15 .. 1
        lda #8
        sta AUDC1
        lda #3
        sta AUDF1
        rts
Ch1Off
        sta AUDV1
        rts

; ------------------------------------------------------------------------ picture set-up
; PF1 bytes of the score line: tens digit in the high nibble, ones in the low one;
; the lives digit in the high nibble of the right half.
        MAC SCOREROW            ; {1} = digit row
        lda Font+{1},x
        and #$F0
        sta temp
        lda Font+{1},y
        and #$0F
        ora temp
        sta scoreRows+{1}
        ENDM

        MAC LIVESROW
        lda Font+{1},x
        and #$F0
        sta livesRows+{1}
        ENDM

BuildDigits
        lda score
        and #$F0
        lsr
        lsr
        sta temp                ; tens * 4
        lsr
        lsr
        adc temp                ; + tens = tens * 5 (the carry is clear here)
        tax
        lda score
        and #$0F
        sta temp
        asl
        asl
        adc temp                ; ones * 5
        tay
        SCOREROW 0
        SCOREROW 1
        SCOREROW 2
        SCOREROW 3
        SCOREROW 4
        lda lives
        sta temp
        asl
        asl
        adc temp                ; lives * 5
        tax
        LIVESROW 0
        LIVESROW 1
        LIVESROW 2
        LIVESROW 3
        LIVESROW 4
        rts

SetColours
        lda #COL_DIGITS
        sta COLUPF
        lda #COL_SHIP
        ldx overTime
        beq ShipColour
        lda #COL_DEAD
ShipColour
        sta COLUP0
        lda flash               ; a hit saucer alternates every two frames
        and #2
        beq SaucerNormal
        lda #COL_FLASH
        bne SaucerColour        ; always
SaucerNormal
        lda #COL_SAUCER
SaucerColour
        sta COLUP1
        rts

; Horizontal positions: one line per object, then HMOVE on the next line.
PlaceObjects
        ldx #0
        lda shipX
        jsr PosObject
        ldx #1
        lda saucerX
        jsr PosObject
        ldx #2
        lda shotX
        jsr PosObject
        ldx #3
        lda bombX
        jsr PosObject
        sta WSYNC
        sta HMOVE
        rts

; A = x (0-159), X = object (0 P0, 1 P1, 2 M0, 3 M1). Coarse position by waiting
; 15 pixels (5 cycles) per loop, fine position from the remainder via HMOVE.
        align 32                ; keep the timed loop inside one page
PosObject
        sta WSYNC
        sec
Div15
        sbc #15
        bcs Div15
        eor #7
        asl
        asl
        asl
        asl
        sta HMP0,x
        sta RESP0,x
        rts

; ------------------------------------------------------------------------ data
        include "font.h"
        include "sprites.h"

        echo "default.bin: ", ($FFFA - *)d, " bytes free"

        org $FFFA
        .word Start             ; NMI
        .word Start             ; RESET
        .word Start             ; IRQ/BRK
