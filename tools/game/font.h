/* Digit shapes for a score kernel, found at Font + 5 * digit: 7 starts at Font + 35 with its
   bottom row $44 and ends at Font + 39 with its top row $EE. */
; Playfield digits 0-9 for the score line. Each digit is 3 pixels wide with a blank
; fourth column, drawn in both nibbles of the byte so that one digit can be masked
; into either half of PF1 (bit 7 is the leftmost pixel). Five rows per digit,
; BOTTOM ROW FIRST, because the score kernel counts its lines downwards.

Font
        .byte $EE,$AA,$AA,$AA,$EE   ; 0
        .byte $EE,$44,$44,$CC,$44   ; 1
        .byte $EE,$88,$EE,$22,$EE   ; 2
        .byte $EE,$22,$66,$22,$EE   ; 3
        .byte $22,$22,$EE,$AA,$AA   ; 4
        .byte $EE,$22,$EE,$88,$EE   ; 5
        .byte $EE,$AA,$EE,$88,$EE   ; 6
        .byte $44,$44,$44,$22,$EE   ; 7
        .byte $EE,$AA,$EE,$AA,$EE   ; 8
        .byte $EE,$22,$EE,$AA,$EE   ; 9
