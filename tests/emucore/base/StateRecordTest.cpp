/*
 * Checks how a set of fields is written to a state record, read back, range-checked and rolled
 * back, and how a named record is framed. One visitor function lists the fields for writing,
 * reading and rollback alike, so its order is the record's layout. Fields supplies the members and
 * ints() builds the expected or altered bytes by hand. The last test covers the name check and the
 * messages for failing streams.
 */
#include "StateRecord.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A device-like set of members of every kind a record carries.
struct Fields
{
  // The defaults include negative values and unsigned ones with the top bit set, so a wrong sign
  // extension on the way through an int would show.
  uInt8 byte = 0x12;
  Int8 nibble = -3;
  uInt16 address = 0xF000;
  Int16 position = 80;
  uInt32 pattern = 0xDEADBEEF;
  Int32 count = -7;
  Int64 clock = 1234567;
  bool flag = true;

  // The order here must match the argument order of ints() and the index column of the refusal
  // cases; the flag comes last.
  template<class Visitor> void visit(Visitor& field)
  {
    field(byte); field(nibble); field(address); field(position);
    field(pattern); field(count); field(clock); field(flag);
  }
};

string ints(std::initializer_list<int> values, bool flag)
{
  Serializer out;
  out.openMemory();
  for(int v : values)
    out.putInt(v);
  out.putBool(flag);
  return out.data();
}

TEST(StateRecordTest, FieldsGoOutAsIntsAndComeBackAsTheyWere)
{
  Fields source;
  Serializer out;
  out.openMemory();
  StateRecord::write(out, [&](auto& field) { source.visit(field); });
  EXPECT_EQ(out.data(), ints({ 0x12, -3, 0xF000, 80, int(0xDEADBEEF), -7, 1234567 }, true));

  Fields target;
  // A new Fields already holds the expected values, so they are cleared first; otherwise a field
  // that read() skipped would still pass.
  target.byte = 0; target.nibble = 0; target.address = 0; target.position = 0;
  target.pattern = 0; target.count = 0; target.clock = 0; target.flag = false;
  Deserializer in;
  in.openMemory(out.data());
  EXPECT_TRUE(StateRecord::read(in, [&](auto& field) { target.visit(field); }));
  // Reading must use up exactly what writing produced, with nothing left over.
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(target.byte, 0x12);
  EXPECT_EQ(target.nibble, -3);
  EXPECT_EQ(target.address, 0xF000);
  EXPECT_EQ(target.position, 80);
  EXPECT_EQ(target.pattern, 0xDEADBEEFu);
  EXPECT_EQ(target.count, -7);
  EXPECT_EQ(target.clock, 1234567);
  EXPECT_TRUE(target.flag);
}

TEST(StateRecordTest, WideClocksAreClampedIntoTheIntRange)
{
  // 2^40 comes back as 2147483647 and -2^40 as -2147483648, not as the low 32 bits, which would be
  // 0 for both.
  for(Int64 clock : { Int64(1) << 40, -(Int64(1) << 40) })
  {
    Fields source;
    source.clock = clock;
    Serializer out;
    out.openMemory();
    StateRecord::write(out, [&](auto& field) { source.visit(field); });
    Deserializer in;
    in.openMemory(out.data());
    Fields target;
    StateRecord::read(in, [&](auto& field) { target.visit(field); });
    EXPECT_EQ(target.clock, clock > 0 ? Int64(INT_MAX) : Int64(INT_MIN));
  }
}

// A value outside its member's type is refused and the member keeps what it held;
// 32-bit members take every int.
TEST(StateRecordTest, ValuesThatDoNotFitAreRefused)
{
  struct Case { int index; int value; bool fits; };
  // The index counts the ints in visiting order, from 0 for byte to 6 for clock. The cases sit at
  // the edges: byte takes 255 but not 256, nibble takes -128 but not -129.
  const Case cases[] = {
    { 0, 256, false }, { 0, -1, false }, { 0, 255, true },
    { 1, 128, false }, { 1, -129, false }, { 1, -128, true },
    { 2, 0x10000, false }, { 2, -1, false },
    { 3, 0x8000, false }, { 3, -0x8000, true },
    { 4, -1, true }, { 5, INT_MIN, true }, { 6, INT_MIN, true },
  };
  for(const Case& c : cases)
  {
    int values[7] = { 0x12, -3, 0xF000, 80, int(0xDEADBEEF), -7, 1234567 };
    values[c.index] = c.value;
    const string bytes = ints({ values[0], values[1], values[2], values[3], values[4],
                                values[5], values[6] }, true);
    Fields target;
    Deserializer in;
    in.openMemory(bytes);
    EXPECT_EQ(StateRecord::read(in, [&](auto& field) { target.visit(field); }), c.fits)
        << c.index << " " << c.value;
    if(!c.fits)
    {
      // The other ints in the record equal the defaults, so a difference here can only come from
      // the refused value. Refusals occur only at indexes 0 to 3, the members narrower than an
      // int.
      const Fields untouched;
      EXPECT_EQ(target.byte, untouched.byte);
      EXPECT_EQ(target.nibble, untouched.nibble);
      EXPECT_EQ(target.address, untouched.address);
      EXPECT_EQ(target.position, untouched.position);
    }
  }
}

TEST(StateRecordTest, RollbackPutsEveryFieldBackUnlessCommitted)
{
  // Each value differs from the default of its field, so the checks can tell a loaded field from a
  // restored one.
  const string other = ints({ 0x34, 5, 0x1234, 3, 7, 9, -(1 << 20) }, false);
  for(bool commit : { false, true })
  {
    Fields f;
    f.clock = (Int64(1) << 40) + 5;  // more than a record holds: the old value comes back whole
    const Int64 before = f.clock;
    {
      auto fields = [&](auto& field) { f.visit(field); };
      // The guard must exist before the read, while the fields still hold their old values.
      // Leaving the block destroys it, and without commit() the old values return then, which is
      // why the outcome is checked after the block.
      StateRecord::Rollback loading(fields);
      Deserializer in;
      in.openMemory(other);
      ASSERT_TRUE(StateRecord::read(in, fields));
      EXPECT_EQ(f.byte, 0x34);
      if(commit)
        loading.commit();
    }
    EXPECT_EQ(f.byte, commit ? 0x34 : 0x12);
    EXPECT_EQ(f.pattern, commit ? 7u : 0xDEADBEEFu);
    // Had the old clock been kept in record form, it would come back clamped to 2147483647 instead
    // of 2^40 + 5.
    EXPECT_EQ(f.clock, commit ? -(1 << 20) : before);
    EXPECT_EQ(f.flag, !commit);
  }

  // A record that ends part-way: the exception passes, the fields are as they were.
  Fields f;
  Deserializer in;
  // An int takes four bytes, so ten bytes hold the values for byte and nibble and half of the one
  // for address.
  in.openMemory(other.substr(0, 10));
  auto fields = [&](auto& field) { f.visit(field); };
  // The guard is destroyed as the exception leaves the block, so the fields are already restored
  // when they are checked below.
  EXPECT_THROW({
    StateRecord::Rollback loading(fields);
    StateRecord::read(in, fields);
  }, StateError);
  EXPECT_EQ(f.byte, 0x12);
  EXPECT_EQ(f.nibble, -3);
}

TEST(StateRecordTest, FramingAndTheGuardedMessage)
{
  Serializer out;
  out.openMemory();
  EXPECT_TRUE(StateRecord::save(out, "Chip", [&] { out.putInt(7); return true; }));
  const string record = out.data();
  Deserializer in;
  in.openMemory(record);
  int value = 0;
  EXPECT_TRUE(StateRecord::load(in, "Chip", [&] { value = in.getInt(); return true; }));
  EXPECT_EQ(value, 7);

  // A refusal is silent (another record, or the body says no); a stream that fails says so.
  struct Case { const char* what; const char* name; string bytes; bool take; const char* message; };
  // A string is stored as a four-byte length and its characters, so five bytes end after the "C"
  // of the name. Dropping the last byte of the record cuts the int 7 short.
  const Case cases[] = {
    { "another record", "Chap", record, true, "" },
    { "the body refuses", "Chip", record, false, "" },
    { "ends in the fields", "Chip", record.substr(0, record.size() - 1), true,
      "Unknown error in load state for 'Chip'\n" },
    { "ends in the name", "Chip", record.substr(0, 5), true,
      "Unknown error in load state for 'Chip'\n" },
  };
  for(const Case& c : cases)
  {
    in.openMemory(c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StateRecord::load(in, c.name, [&] { in.getInt(); return c.take; })) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
  }

  // This serializer was never opened, so writing to it fails; the message must then say "save"
  // rather than "load".
  Serializer closed;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StateRecord::save(closed, "Chip", [] { return true; }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in save state for 'Chip'\n");
  testing::internal::CaptureStderr();
  // An exception that is not a StateError also becomes a false result and the same message. The
  // body only throws, so its bool return type has to be spelled out.
  EXPECT_FALSE(StateRecord::guard(StateRecord::Loading, "Chip", []() -> bool { throw std::bad_alloc(); }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in load state for 'Chip'\n");
}

}  // namespace
