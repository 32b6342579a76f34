/*
 * Packs each pushed state into a record, whole or as the XOR with its predecessor, and drops
 * records from the old end once the budget is exceeded. The newest state is also kept decoded, so
 * push can compare against it and newest needs no decoding. Whatever changes the record list must
 * keep that copy, the byte total and the count since the last whole record in step. The oldest
 * record must be whole, because decoding walks back until it meets one. capture and restore only
 * move states between a console and a string and leave the history alone.
 */
#include "StateHistory.hpp"

#include "Console.hpp"
#include "Deserializer.hpp"
#include "Properties.hpp"
#include "Serializer.hpp"
#include "System.hpp"

namespace {

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
void putLength(string& out, uInt32 n)
{
  while(n >= 0x80)
  {
    out += char((n & 0x7F) | 0x80);
    n >>= 7;
  }
  out += char(n);
}

uInt32 getLength(const string& in, std::size_t& at)
{
  uInt32 n = 0;
  // Stops after five bytes (shifts 0 to 28) or at the end of the input, so truncated data gives a
  // partial number instead of a read past the end.
  for(int shift = 0; at < in.size() && shift < 35; shift += 7)
  {
    const uInt8 b = uInt8(in[at++]);
    n |= uInt32(b & 0x7F) << shift;
    if(!(b & 0x80))
      break;
  }
  return n;
}

// A literal run ends where this many unchanged bytes in a row begin: shorter gaps cost
// less as literals than as a run of their own.
constexpr uInt32 kGapEndingLiterals = 4;

}  // namespace

// An interval of 0 is raised to 1, which makes every record whole.
StateHistory::StateHistory(std::size_t byteBudget, uInt32 keyInterval)
  : myBudget(byteBudget),
    myKeyInterval(keyInterval ? keyInterval : 1),
    myBytes(0),
    myDropped(0),
    mySinceWhole(0)
{
}

void StateHistory::clear()
{
  myRecords.clear();
  myBytes = 0;
  myDropped = 0;
  mySinceWhole = 0;
  myNewest.clear();
}

void StateHistory::setByteBudget(std::size_t budget)
{
  myBudget = budget;
  trim();
}

void StateHistory::encode(const uInt8* now, const uInt8* before, uInt32 size, string& out)
{
  out.clear();
  // Without an earlier state the XOR is against 0 and yields the byte itself, so whole records and
  // differences share this code.
  auto changed = [&](uInt32 i) { return uInt8(now[i] ^ (before ? before[i] : 0)); };
  uInt32 i = 0;
  while(i < size)
  {
    uInt32 z = i;
    while(z < size && changed(z) == 0)
      ++z;
    // Written even when it is 0, since the reader expects zero-run and literal-run lengths
    // strictly in turn.
    putLength(out, z - i);
    i = z;
    if(i >= size)
      break;
    uInt32 j = i, zeros = 0;
    for(; j < size; ++j)
    {
      zeros = changed(j) == 0 ? zeros + 1 : 0;
      if(zeros == kGapEndingLiterals)
        break;
    }
    // After the break j is on the fourth unchanged byte. With changes at 10 and 11 and unchanged
    // bytes at 12 to 15, j is 15 and the literals end before 12.
    const uInt32 end = j < size ? j + 1 - kGapEndingLiterals : size;
    putLength(out, end - i);
    for(; i < end; ++i)
      out += char(changed(i));
  }
}

void StateHistory::apply(const Record& record, string& state)
{
  // Keeps the bytes a difference is applied to; a whole record needs a zeroed state, which decode
  // prepares.
  state.resize(record.size, '\0');
  std::size_t at = 0;
  uInt32 pos = 0;
  while(pos < record.size && at < record.coded.size())
  {
    pos += getLength(record.coded, at);
    if(pos >= record.size || at >= record.coded.size())
      break;
    const uInt32 run = getLength(record.coded, at);
    for(uInt32 k = 0; k < run && pos < record.size && at < record.coded.size(); ++k, ++pos)
      state[pos] = char(uInt8(state[pos]) ^ uInt8(record.coded[at++]));
  }
}

std::size_t StateHistory::cost(const Record& record) const
{
  return record.coded.size() + sizeof(Record);
}

void StateHistory::push(const string& state)
{
  Record r;
  r.size = uInt32(state.size());
  // At an interval of 60, a whole record is followed by at most 59 differences. A changed size
  // also forces a whole one, as encode reads both states over the same length.
  r.whole = myRecords.empty() || mySinceWhole + 1 >= myKeyInterval || state.size() != myNewest.size();
  const uInt8* now = reinterpret_cast<const uInt8*>(state.data());
  encode(now, r.whole ? nullptr : reinterpret_cast<const uInt8*>(myNewest.data()), r.size, r.coded);
  r.coded.shrink_to_fit();
  mySinceWhole = r.whole ? 0 : mySinceWhole + 1;
  // The cost must be taken before the move below empties the record.
  myBytes += cost(r);
  myRecords.push_back(std::move(r));
  myNewest = state;
  trim();
}

bool StateHistory::pop()
{
  if(myRecords.empty())
    return false;
  const Record last = std::move(myRecords.back());
  myRecords.pop_back();
  myBytes -= cost(last);
  if(myRecords.empty())
  {
    myNewest.clear();
    mySinceWhole = 0;
    return true;
  }
  // A difference undoes itself: the state before it is the XOR once more.
  if(!last.whole && last.size == myNewest.size())
    apply(last, myNewest);
  else
    decode(myRecords.size() - 1, myNewest);
  // The removed record may have been whole, so the count is taken again from the back: popping the
  // last of whole, difference, difference, whole leaves 2.
  mySinceWhole = 0;
  for(std::size_t i = myRecords.size() - 1; i > 0 && !myRecords[i].whole; --i)
    ++mySinceWhole;
  return true;
}

bool StateHistory::newest(string& state) const
{
  if(myRecords.empty())
    return false;
  state = myNewest;
  return true;
}

bool StateHistory::at(std::size_t index, string& state) const
{
  if(index >= myRecords.size())
    return false;
  if(index + 1 == myRecords.size())
    state = myNewest;
  else
    decode(index, state);
  return true;
}

void StateHistory::decode(std::size_t index, string& state) const
{
  std::size_t w = index;
  while(w > 0 && !myRecords[w].whole)
    --w;
  state.assign(myRecords[w].size, '\0');
  for(std::size_t i = w; i <= index; ++i)
    apply(myRecords[i], state);
}

void StateHistory::trim()
{
  // The last record stays even if it alone exceeds the budget.
  while(myBytes > myBudget && myRecords.size() > 1)
  {
    // The second record becomes the oldest: it must be whole on its own.
    if(!myRecords[1].whole)
    {
      // Decoding the second record still needs the first, so this must precede pop_front.
      string second;
      decode(1, second);
      Record w;
      w.whole = true;
      w.size = uInt32(second.size());
      encode(reinterpret_cast<const uInt8*>(second.data()), nullptr, w.size, w.coded);
      w.coded.shrink_to_fit();
      myBytes -= cost(myRecords[1]);
      myBytes += cost(w);
      myRecords[1] = std::move(w);
    }
    myBytes -= cost(myRecords.front());
    myRecords.pop_front();
    ++myDropped;
  }
  if(myRecords.size() == 1)
    mySinceWhole = 0;
}

bool StateHistory::capture(Console& console, string& state)
{
  state.clear();
  if(!console.isAssembled())
    return false;
  Serializer out;
  out.openMemory();
  if(!console.system().saveState(console.properties().get(Properties::Cartridge_MD5), out))
    return false;
  state = out.data();
  return true;
}

bool StateHistory::restore(Console& console, const string& state)
{
  // An empty string is what capture leaves after a failure.
  if(!console.isAssembled() || state.empty())
    return false;
  Deserializer in;
  in.openMemory(state);
  return console.system().loadState(console.properties().get(Properties::Cartridge_MD5), in);
}
