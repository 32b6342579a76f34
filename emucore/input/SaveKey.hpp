#ifndef SAVEKEY_HPP
#define SAVEKEY_HPP

#include "Controller.hpp"
#include "Eeprom24LC256.hpp"

#include <memory>

class SaveKeyStore;

// The SaveKey (and, with its speech chip, the AtariVox): a 24LC256 EEPROM on pins 3
// (SDA) and 4 (SCL) of the jack, normally the right one. Games drive SDA open-drain
// (the port bit kept 0, the direction bit switching between pulling low and letting
// the device's pull-up win) and SCL push-pull; both lines read high when undriven.
// The AtariVox's speech bytes on pin 1 are taken and ignored; its ready line (pin 2)
// always reads high so that games never wait for it.
class SaveKey : public Controller
{
  public:
    // Without a store the device keeps its contents in memory only.
    SaveKey(Jack jack, const Event& event, SaveKeyStore* store, Type type = Controller::SaveKey);
    ~SaveKey() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
    void writePort(uInt8 output, uInt8 direction) override;
    void writeDirection(uInt8 direction) override;

    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;

    Eeprom24LC256& eeprom() { return myEeprom; }

  private:
    void updateLines();
    const char* recordName() const { return myType == Controller::AtariVox ? "AtariVox" : "SaveKey"; }

    std::unique_ptr<SaveKeyStore> myOwnStore;
    Eeprom24LC256 myEeprom;
    uInt8 myOutput = 0x0F;     // port A bits of this jack as last written (pin 1 in bit 0)
    uInt8 myDirection = 0;     // their direction bits (1 = output)
};

#endif
