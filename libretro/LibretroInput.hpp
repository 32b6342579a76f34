#ifndef LIBRETROINPUT_HPP
#define LIBRETROINPUT_HPP

#include "Controller.hpp"
#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "bspf.hpp"

#include <libretro.h>

class Event;

// Turns what a libretro frontend reports for its pads, sticks, mice and keyboard into
// the core's event table, once a frame. Libretro port 0 plays the console's left port,
// port 1 the right one; what each port's pad means follows the controller plugged
// there (the game's record, or the device type the player chose).
//
// Port 0's pad also works the front panel: SELECT and START are the Select and Reset
// switches, L2 and R2 flip the left and right difficulty, R3 flips colour / B&W (held
// switches, as on the console, kept here and sent every frame).
class LibretroInput
{
  public:
    // The device types a port offers (retro_set_controller_port_device). Auto takes
    // the game's record; the others plug that controller in.
    static constexpr unsigned kAuto = RETRO_DEVICE_JOYPAD;
    static constexpr unsigned kJoystick = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 0);
    static constexpr unsigned kPaddles = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_ANALOG, 0);
    static constexpr unsigned kKeypad = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 1);
    static constexpr unsigned kDriving = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 2);
    static constexpr unsigned kBooster = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 3);
    static constexpr unsigned kGenesis = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 4);
    static constexpr unsigned kSaveKey = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 5);

    // The "Controller.Left/Right" value a device type plugs in; "" for Auto and for
    // types this core does not know (they keep the game's controller).
    static const char* controllerKind(unsigned device);

    // Paddle travel as resistances (ohms): turned fully left, fully right.
    static constexpr Int32 kPaddleLeft = 1000000;
    static constexpr Int32 kPaddleRight = 10000;

    using StateCallback = int16_t (*)(unsigned port, unsigned device, unsigned index, unsigned id);

    LibretroInput();

    // Forgets all motion and takes the front-panel switches as the game starts them
    // (difficulty A or B, colour or B&W); paddles go to rest.
    void reset(bool leftA, bool rightA, bool color);
    // Which controller the game sees in each port and the jack whose events drive it
    // (they differ when the game's record swaps the ports).
    void plug(int port, Controller::Type type, Controller::Jack jack);
    // 10..400 percent of the normal speed of paddles and the driving wheel under a
    // stick or a mouse.
    void setSensitivity(int percent);

    // Reads the frontend's input (after its poll) and writes the event table.
    void apply(StateCallback state, Event& event);

    bool leftDifficultyA() const { return myLeftA; }
    bool rightDifficultyA() const { return myRightA; }
    bool color() const { return myColor; }
    Int32 paddle(int which) const { return myPaddle[which & 3]; }

    // The switches, paddle positions and wheels: what a rewound or run-ahead frame
    // needs to read input as the frame it replaces did.
    bool save(Serializer& out);
    bool load(Deserializer& in);

  private:
    template<class Visit> void fields(Visit& field);

    // A joystick, a booster grip or a Genesis pad (`type`): the directions and the
    // fire button, and the buttons each adds.
    void applyJoystick(StateCallback state, unsigned port, int jack, Event& event,
                       Controller::Type type);
    void applyPaddles(StateCallback state, unsigned port, int jack, Event& event);
    void applyKeypad(StateCallback state, unsigned port, int jack, Event& event);
    void applyDriving(StateCallback state, unsigned port, int jack, Event& event);
    void applySwitches(StateCallback state, Event& event);
    // Moves a paddle by `delta` (positive: turned right) and keeps it on its travel.
    void turnPaddle(int which, Int64 delta);

    Controller::Type myType[2];
    int myJack[2];
    int mySensitivity;
    bool myLeftA, myRightA, myColor;
    // Buttons of port 0 held on the last frame (bit = RetroPad id), for the flips.
    uInt32 myPanelHeld;
    Int32 myPaddle[4];
    // Wheel position in 1/256 of a gray-code step.
    Int32 myWheel[2];
};

#endif
