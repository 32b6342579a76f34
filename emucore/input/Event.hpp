#ifndef EVENT_HPP
#define EVENT_HPP

#include "bspf.hpp"

// The table of input values through which all player input reaches the machine.
// The frontend and the event handler write it; the switches and controllers read it.
// Buttons, switches and keys: non-zero means pressed. Resistance events carry the
// paddle's resistance; the driving Code events carry a gray-code position (low 2 bits).
class Event
{
  public:
    // Identifiers are table indexes; 0..28 double as the frontend's key-map numbers.
    enum Type
    {
      None = 0, On, Off,
      Color, BW, LDiffA, LDiffB, RDiffA, RDiffB, Select, Reset,
      J0_Up, J0_Down, J0_Left, J0_Right, J0_Fire,
      J1_Up, J1_Down, J1_Left, J1_Right, J1_Fire,
      P0_Resistance, P0_Fire, P1_Resistance, P1_Fire,
      P2_Resistance, P2_Fire, P3_Resistance, P3_Fire,
      G0_Pin9, G0_Pin5, G1_Pin9, G1_Pin5,
      K0_1, K0_2, K0_3, K0_4, K0_5, K0_6, K0_7, K0_8, K0_9, K0_Star, K0_0, K0_Pound,
      K1_1, K1_2, K1_3, K1_4, K1_5, K1_6, K1_7, K1_8, K1_9, K1_Star, K1_0, K1_Pound,
      D0_TurnB, D0_TurnA, D0_Code, D0_Fire,
      D1_TurnB, D1_TurnA, D1_Code, D1_Fire,
      // Button C of a Genesis pad in the left / right jack (B is J0_Fire / J1_Fire).
      S0_C, S1_C,
      // Trak-ball and mouse in the left and right jack: X and Y are positions in
      // counts (the host adds its motion to them), Button2 the right button. The left
      // button is the jack's joystick fire event.
      M0_X, M0_Y, M0_Button2, M1_X, M1_Y, M1_Button2,
      // 73 and 74 are reserved: stored and mappable, read by nothing.
      // The CompuMate's keyboard (it takes both jacks): its 40 keys row by row as
      // CompuMate reads them (see CompuMate.hpp), then FUNC and SHIFT.
      CM_1 = 75, CM_2, CM_3, CM_4, CM_5, CM_6, CM_7, CM_8, CM_9, CM_0,
      CM_Q, CM_W, CM_E, CM_R, CM_T, CM_Y, CM_U, CM_I, CM_O, CM_P,
      CM_A, CM_S, CM_D, CM_F, CM_G, CM_H, CM_J, CM_K, CM_L, CM_Enter,
      CM_Z, CM_X, CM_C, CM_V, CM_B, CM_N, CM_M, CM_Comma, CM_Period, CM_Space,
      CM_Func, CM_Shift,
      LastType
    };
    static constexpr int kNumTypes = LastType;

    Event();
    virtual ~Event();

    // Identifiers outside 0..LastType-1 (they arrive from key-map files) read 0 and are
    // not stored.
    virtual Int32 eventValue(int type) const;
    virtual void setEventValue(int type, Int32 value);
    virtual void clearAll();

    static bool isValid(int type) { return type >= 0 && type < kNumTypes; }

    // The identifier's name as written above ("J0_Fire", "K1_Pound"); "" for the
    // reserved ones and invalid identifiers.
    static const char* name(int type);
    // The identifier named so (exact spelling), or -1.
    static int findName(const string& name);

  private:
    Int32 myValues[kNumTypes];
};

#endif
