#ifndef MOTIONAXIS_HPP
#define MOTIONAXIS_HPP

#include "bspf.hpp"
#include "StateRecord.hpp"

// One axis of a trak-ball or mouse: a position counter that follows the host's
// position (an event value in counts) by at most one count each time the program
// samples the port, so no sample misses an edge. Lag beyond kMaxLag counts (motion
// while the program does not look) is dropped, as a real ball would have moved on.
class MotionAxis
{
  public:
    static constexpr Int32 kMaxLag = 32;

    // One sample: moves a count toward target.
    void step(Int32 target)
    {
      Int32 diff = Int32(uInt32(target) - uInt32(myPosition));
      if(diff > kMaxLag)
      {
        myPosition = Int32(uInt32(target) - uInt32(kMaxLag));
        diff = kMaxLag;
      }
      else if(diff < -kMaxLag)
      {
        myPosition = Int32(uInt32(target) + uInt32(kMaxLag));
        diff = -kMaxLag;
      }
      if(diff > 0)
      {
        myPosition = Int32(uInt32(myPosition) + 1);
        myForward = true;
      }
      else if(diff < 0)
      {
        myPosition = Int32(uInt32(myPosition) - 1);
        myForward = false;
      }
    }

    Int32 position() const { return myPosition; }
    // The direction of the last step (true = toward larger counts).
    bool forward() const { return myForward; }

    // Quadrature of the position: phase A leads B when counting up.
    bool phaseA() const { const int q = myPosition & 3; return q == 1 || q == 2; }
    bool phaseB() const { return (myPosition & 2) != 0; }

    template<class Visitor> void visitStateFields(Visitor& field)
    {
      field(myPosition);
      field(myForward);
    }

    // The record of a two-axis device: its name, then both axes.
    static bool saveRecord(Serializer& out, const char* name, MotionAxis& x, MotionAxis& y)
    {
      return StateRecord::save(out, name, [&] {
        StateRecord::write(out, [&](auto& field) { x.visitStateFields(field); y.visitStateFields(field); });
        return true;
      });
    }
    static bool loadRecord(Deserializer& in, const char* name, MotionAxis& x, MotionAxis& y)
    {
      return StateRecord::load(in, name, [&] {
        auto fields = [&](auto& field) { x.visitStateFields(field); y.visitStateFields(field); };
        StateRecord::Rollback<decltype(fields)> keep(fields);
        if(!StateRecord::read(in, fields))
          return false;
        keep.commit();
        return true;
      });
    }

  private:
    Int32 myPosition = 0;
    bool myForward = true;
};

#endif
