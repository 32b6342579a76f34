/*
 * Converts the jack's output and direction bits into SDA and SCL levels for the EEPROM and returns
 * the chip's SDA on pin 3. Port writes store the new bits and then pass both lines on in one call.
 */
#include "SaveKey.hpp"

#include "SaveKeyStore.hpp"
#include "StateRecord.hpp"

namespace {
constexpr uInt8 kSda = 0x04;  // pin 3
constexpr uInt8 kScl = 0x08;  // pin 4

// The caller's store is used when given; otherwise a new one is created and owned by the device.
// myOwnStore is declared before myEeprom, so it is ready here and outlives the chip's reference to
// it.
SaveKeyStore& storeOf(SaveKeyStore* store, std::unique_ptr<SaveKeyStore>& own)
{
  if(!store)
  {
    own.reset(new SaveKeyStore);
    store = own.get();
  }
  return *store;
}
}  // namespace

SaveKey::SaveKey(Jack jack, const Event& event, SaveKeyStore* store, Type type)
  : Controller(jack, event, type),
    myEeprom(storeOf(store, myOwnStore))
{
}

SaveKey::~SaveKey() = default;

bool SaveKey::readDigital(DigitalPin pin)
{
  if(pin != Pin3)
    return true;
  // Wired-AND of the chip's driver and the program's.
  const bool drivenLow = (myDirection & kSda) && !(myOutput & kSda);
  return myEeprom.sdaOut() && !drivenLow;
}

Int32 SaveKey::readAnalog(AnalogPin)
{
  return maximumResistance;
}

void SaveKey::writeDigital(DigitalPin, bool)
{
}

void SaveKey::writePort(uInt8 output, uInt8 direction)
{
  myOutput = output;
  myDirection = direction;
  updateLines();
}

void SaveKey::writeDirection(uInt8 direction)
{
  myDirection = direction;
  updateLines();
}

// A pin that is an input is released: the device's pull-up makes it high.
void SaveKey::updateLines()
{
  // Output 0 with direction $04 gives $FB: SDA low, SCL released high.
  const uInt8 levels = uInt8((myOutput & myDirection) | ~myDirection);
  myEeprom.writeLines((levels & kSda) != 0, (levels & kScl) != 0);
}

bool SaveKey::save(Serializer& out)
{
  return StateRecord::save(out, recordName(), [&] {
    StateRecord::write(out, [this](auto& field) {
      field(myOutput);
      field(myDirection);
      myEeprom.visitStateFields(field);
    });
    return true;
  });
}

bool SaveKey::load(Deserializer& in)
{
  return StateRecord::load(in, recordName(), [&] {
    // The fields must come in the same order as in save().
    auto fields = [this](auto& field) {
      field(myOutput);
      field(myDirection);
      myEeprom.visitStateFields(field);
    };
    StateRecord::Rollback<decltype(fields)> keep(fields);
    // The ranges can be checked only once the fields are filled, so the commit has to come after
    // these tests.
    if(!StateRecord::read(in, fields) || myOutput > 0x0F || myDirection > 0x0F ||
       !myEeprom.stateValid())
      return false;
    keep.commit();
    return true;
  });
}
