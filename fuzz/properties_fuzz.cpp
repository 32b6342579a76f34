// libFuzzer target: any bytes as the user's game-properties file. Whatever records are
// read are written out again, and that file reads back to the same records (the writer
// and the reader agree on every value the reader can produce).
#include "FuzzSupport.hpp"

#include "PropertiesSet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string in = fuzz::scratchPath("user.pro");
  const std::string out = fuzz::scratchPath("written.pro");
  const std::string again = fuzz::scratchPath("again.pro");
  fuzz::writeFile(in, data, size);

  PropertiesSet first(nullptr);
  first.readFile(in, true);
  // An AVL tree of n records has fewer than 1.45 log2(n + 2) levels.
  uInt32 bound = 2;
  for(uInt32 n = first.size() + 2; n > 1; n >>= 1)
    bound += 2;
  fuzz::check(first.height() <= bound, "the record tree is out of balance");
  fuzz::check(first.writeFile(out), "cannot write the records");

  PropertiesSet second(nullptr);
  second.readFile(out, true);
  fuzz::check(second.size() == first.size(), "records lost or gained on the way back");
  fuzz::check(second.writeFile(again), "cannot write the records again");
  fuzz::check(fuzz::readFile(again) == fuzz::readFile(out), "a record changed on the way back");
  return 0;
}
