#ifndef STATERECORD_HPP
#define STATERECORD_HPP

#include "Deserializer.hpp"
#include "Serializer.hpp"

#include <limits>
#include <type_traits>
#include <vector>

// One device's record in a state file: its name, then its fields.
//
// A device lists its fields once, in record order, as a function of a visitor, and
// both directions walk that one list:
//
//   auto fields = [this](auto& field) { field(myA); field(myFlag); field(myClock); };
//   StateRecord::write(out, fields);            // saving
//   StateRecord::Rollback keep(fields);         // loading: the old values, put back
//   if(!StateRecord::read(in, fields)) ...      //   unless keep.commit() is reached
//
// Every field is one int in the file, a bool the bool marker. Members narrower than an
// int must hold the value read (a byte register refuses 256); 32-bit members take any
// int, unsigned ones as its bit pattern; a 64-bit clock is written clamped into the
// int range.
//
// save() and load() frame a record; guard() is the one place where a failing stream
// becomes the device's message: "Unknown error in save state for '<name>'" (or load)
// on stderr, and false.
class StateRecord
{
  public:
    // Writes each visited field.
    struct Writer
    {
      Serializer& out;
      template<class T> void operator()(const T& field) { out.putInt(toInt(field)); }
      void operator()(const bool& field) { out.putBool(field); }
    };

    // Reads each visited field. A value that does not fit its field leaves the field as
    // it was and `fits` false; a truncated or malformed stream throws StateError.
    struct Reader
    {
      Deserializer& in;
      bool fits = true;
      template<class T> void operator()(T& field)
      {
        static_assert(std::is_integral<T>::value, "state fields are integers and bools");
        const int value = in.getInt();
        if(sizeof(T) >= sizeof(int))
          field = T(value);
        else if(value >= int(std::numeric_limits<T>::min()) && value <= int(std::numeric_limits<T>::max()))
          field = T(value);
        else
          fits = false;
      }
      void operator()(bool& field) { field = in.getBool(); }
    };

    template<class Fields> static void write(Serializer& out, Fields&& fields)
    {
      Writer writer{ out };
      fields(writer);
    }
    // True when every value fitted its field.
    template<class Fields> static bool read(Deserializer& in, Fields&& fields)
    {
      Reader reader{ in };
      fields(reader);
      return reader.fits;
    }

    // The values of the listed fields when it was made, put back when it goes unless
    // commit() was called: a load that throws or refuses part-way changes nothing.
    template<class Fields> class Rollback
    {
      public:
        explicit Rollback(Fields& fields) : myFields(fields)
        {
          Keep keep{ myValues };
          myFields(keep);
        }
        ~Rollback()
        {
          if(myCommitted)
            return;
          Restore restore{ myValues, 0 };
          myFields(restore);
        }
        Rollback(const Rollback&) = delete;
        Rollback& operator=(const Rollback&) = delete;
        void commit() { myCommitted = true; }

      private:
        struct Keep
        {
          std::vector<Int64>& values;
          template<class T> void operator()(const T& field) { values.push_back(Int64(field)); }
        };
        struct Restore
        {
          const std::vector<Int64>& values;
          std::size_t next;
          template<class T> void operator()(T& field) { field = T(values[next++]); }
        };

        Fields& myFields;
        std::vector<Int64> myValues;
        bool myCommitted = false;
    };

    enum Direction { Saving, Loading };

    // Runs body() and returns its result; any exception (a StateError of a primitive,
    // or another) becomes the message "Unknown error in save state for '<name>'" (or
    // load) on stderr, and false.
    template<class Body> static bool guard(Direction direction, const char* name, Body&& body)
    {
      try
      {
        return body();
      }
      catch(...)
      {
        report(direction, name);
        return false;
      }
    }

    // Writes `name`, then runs body(), which writes the fields and returns false when a
    // nested record failed (and said so). Guarded.
    template<class Body> static bool save(Serializer& out, const char* name, Body&& body)
    {
      return guard(Saving, name, [&] {
        out.putString(name);
        return body();
      });
    }
    // Reads the name (another one is refused without a message), then runs body(),
    // which reads and checks the fields and returns whether it took them: false for a
    // refusal without a message, a thrown StateError for one with it. Guarded.
    template<class Body> static bool load(Deserializer& in, const char* name, Body&& body)
    {
      return guard(Loading, name, [&] {
        return in.getString() == name && body();
      });
    }

  private:
    template<class T> static int toInt(const T& field)
    {
      static_assert(std::is_integral<T>::value, "state fields are integers and bools");
      if(sizeof(T) > sizeof(int))
      {
        const Int64 v = Int64(field), lo = std::numeric_limits<int>::min(),
                    hi = std::numeric_limits<int>::max();
        return int(v < lo ? lo : (v > hi ? hi : v));
      }
      return int(field);
    }
    static void report(Direction direction, const char* name);
};

#endif
