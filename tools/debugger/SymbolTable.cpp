#include "SymbolTable.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

const char* const kWriteNames[0x2D] = {
  "VSYNC", "VBLANK", "WSYNC", "RSYNC", "NUSIZ0", "NUSIZ1", "COLUP0", "COLUP1",
  "COLUPF", "COLUBK", "CTRLPF", "REFP0", "REFP1", "PF0", "PF1", "PF2",
  "RESP0", "RESP1", "RESM0", "RESM1", "RESBL", "AUDC0", "AUDC1", "AUDF0",
  "AUDF1", "AUDV0", "AUDV1", "GRP0", "GRP1", "ENAM0", "ENAM1", "ENABL",
  "HMP0", "HMP1", "HMM0", "HMM1", "HMBL", "VDELP0", "VDELP1", "VDELBL",
  "RESMP0", "RESMP1", "HMOVE", "HMCLR", "CXCLR"
};
const char* const kReadNames[0x0E] = {
  "CXM0P", "CXM1P", "CXP0FB", "CXP1FB", "CXM0FB", "CXM1FB", "CXBLPF", "CXPPMM",
  "INPT0", "INPT1", "INPT2", "INPT3", "INPT4", "INPT5"
};
struct RiotName { uInt16 address; const char* read; const char* write; };
const RiotName kRiotNames[] = {
  { 0x280, "SWCHA", "SWCHA" }, { 0x281, "SWACNT", "SWACNT" }, { 0x282, "SWCHB", "SWCHB" },
  { 0x283, "SWBCNT", "SWBCNT" }, { 0x284, "INTIM", "" }, { 0x285, "TIMINT", "" },
  { 0x294, "", "TIM1T" }, { 0x295, "", "TIM8T" }, { 0x296, "", "TIM64T" }, { 0x297, "", "T1024T" }
};

// The register name a read or write of `address` reaches, or null (only the addresses
// programs use for them: $00-$7F for the TIA, $280-$297 for the RIOT).
const char* registerName(uInt16 address, bool write)
{
  if(address < 0x80)
  {
    if(write)
      return (address & 0x3F) < 0x2D ? kWriteNames[address & 0x3F] : nullptr;
    return (address & 0x0F) < 0x0E ? kReadNames[address & 0x0F] : nullptr;
  }
  for(const RiotName& r : kRiotNames)
    if(r.address == address)
    {
      const char* n = write ? r.write : r.read;
      return *n ? n : nullptr;
    }
  return nullptr;
}

bool isHex(const string& s)
{
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

string trim(const string& s)
{
  const auto b = s.find_first_not_of(" \t\r\n");
  if(b == string::npos)
    return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// dasm numbers the labels of a macro's expansions ("4.loop"): the program's own names
// are shown first.
bool isLocal(const string& name)
{
  return name.find('.') != string::npos;
}

}  // namespace

SymbolTable::SymbolTable()
{
  for(uInt16 a = 0; a < 0x2D; ++a)
    myValues.emplace(kWriteNames[a], a);
  for(uInt16 a = 0; a < 0x0E; ++a)
    myValues.emplace(kReadNames[a], a);
  for(const RiotName& r : kRiotNames)
  {
    if(*r.read) myValues.emplace(r.read, r.address);
    if(*r.write) myValues.emplace(r.write, r.address);
  }
}

bool SymbolTable::load(const string& path, string& error)
{
  std::ifstream in(path);
  if(!in)
  {
    error = "cannot read '" + path + "'";
    return false;
  }
  std::vector<string> lines;
  for(string line; std::getline(in, line); )
    lines.push_back(line);
  for(const string& line : lines)
  {
    if(line.compare(0, 14, "--- Symbol Lis") == 0)
    {
      if(loadSymbols(lines))
        return true;
      break;
    }
    if(line.compare(0, 13, "------- FILE ") == 0)
    {
      if(loadListing(lines))
        return true;
      break;
    }
  }
  error = "'" + path + "' is neither a dasm symbol file nor a listing";
  return false;
}

// "Start                    f000              (R )": name, value in hex, flags.
bool SymbolTable::loadSymbols(const std::vector<string>& lines)
{
  std::vector<std::pair<string, uInt16>> found;
  for(const string& line : lines)
  {
    if(line.compare(0, 3, "---") == 0)
      continue;
    std::istringstream fields(line);
    string name, value;
    if(!(fields >> name >> value) || !isHex(value) || value.size() > 4)
      continue;
    found.emplace_back(name, uInt16(std::stoul(value, nullptr, 16)));
  }
  if(found.empty())
    return false;
  for(const auto& f : found)
    addLabel(f.first, f.second);
  return true;
}

// "------- FILE kernel.asm LEVEL 1 PASS 1" names the file of the lines after it; a line
// "     23  f00d		       85 02		      sta	WSYNC" has its number, address,
// bytes and source text in tab-separated columns. A label starts the source text.
bool SymbolTable::loadListing(const std::vector<string>& lines)
{
  // Address as the CPU sees it, 4 KB block of the image and the text, per line and label.
  struct Entry { uInt16 address; int block; string text; };
  std::vector<Entry> source, labels;
  string file = "?";
  // After "rorg" the address column is the place in the image and the code runs at the
  // relocated address: in a banked program every bank's 4 KB block is seen at $F000.
  bool relocated = false;
  for(const string& line : lines)
  {
    if(line.compare(0, 13, "------- FILE ") == 0)
    {
      std::istringstream fields(line.substr(13));
      fields >> file;
      file = file.substr(file.find_last_of('/') + 1);   // dasm names it as it was given
      continue;
    }
    std::istringstream head(line);
    string number, address;
    if(!(head >> number >> address) || !isHex(address) || address.size() != 4 ||
       !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    const uInt16 listed = uInt16(std::stoul(address, nullptr, 16));
    // The columns after the address, split at tabs.
    std::vector<string> columns;
    const string rest = line.substr(line.find(address) + 4);
    // "????" after the address: a line outside any segment (equates, macro bodies).
    if(trim(rest).compare(0, 4, "????") == 0)
      continue;
    std::stringstream split(rest);
    for(string c; std::getline(split, c, '\t'); )
      columns.push_back(c);
    bool bytes = false;
    string text;
    for(const string& c : columns)
    {
      const string t = trim(c);
      if(t.empty() && text.empty())
        continue;
      if(!bytes && text.empty())
      {
        std::istringstream pairs(t);
        string pair;
        bool allPairs = !t.empty();
        while(allPairs && pairs >> pair)
          allPairs = pair.size() == 2 && isHex(pair);
        if(allPairs)
        {
          bytes = true;
          continue;
        }
      }
      text += (text.empty() ? "" : " ") + c;
    }
    // dasm indents the source text by three blanks; a label follows them directly
    // (a line that was not assembled has a "-" there).
    const string stripped = trim(text);
    {
      std::istringstream fields(stripped);
      string directive;
      fields >> directive;
      for(char& c : directive)
        c = char(std::tolower(static_cast<unsigned char>(c)));
      if(directive == "rorg")
        relocated = true;
      else if(directive == "rend" || directive.compare(0, 3, "seg") == 0)
        relocated = false;
    }
    const int block = listed >> 12;
    const uInt16 value = relocated ? uInt16(0xF000 | (listed & 0x0FFF)) : listed;
    if(text.size() > 3 && text.compare(0, 3, "   ") == 0 && text[3] != ' ' && text[3] != '-')
      labels.push_back({ value, block, stripped.substr(0, stripped.find_first_of(" \t")) });
    if(bytes)
      source.push_back({ value, block, file + ":" + number + "  " + stripped });
  }
  if(source.empty())
    return false;
  int lowest = 0x10;
  for(const Entry& e : source)
    lowest = std::min(lowest, e.block);
  auto bankKey = [&](const Entry& e) { return (uInt32(std::max(0, e.block - lowest)) << 16) | key(e.address); };
  for(const Entry& l : labels)
  {
    addLabel(l.text, l.address);
    if(l.address >= 0x80 && !myBankLabels.count(bankKey(l)))
      myBankLabels[bankKey(l)] = l.text;
  }
  for(const Entry& e : source)
  {
    if(!mySource.count(key(e.address)))
      mySource[key(e.address)] = e.text;
    if(!myBankSource.count(bankKey(e)))
      myBankSource[bankKey(e)] = e.text;
  }
  return true;
}

void SymbolTable::addLabel(const string& name, uInt16 value)
{
  // Register equates are known already; a program's names for the same registers
  // (or constants below $80) would only shadow them.
  if(value < 0x80 || registerName(value, false) || registerName(value, true))
    return;
  myValues[name] = value;
  std::vector<string>& at = myLabels[key(value)];
  if(std::find(at.begin(), at.end(), name) != at.end())
    return;
  // Program names first, local ones after.
  if(isLocal(name))
    at.push_back(name);
  else
  {
    auto firstLocal = std::find_if(at.begin(), at.end(), isLocal);
    at.insert(firstLocal, name);
  }
}

string SymbolTable::nameFor(uInt16 address, bool write, int bank) const
{
  if(address < 0x1000)
  {
    const uInt16 chip = address & 0x1FFF;
    const char* n = registerName(chip, write);
    if(n)
      return n;
    if(chip < 0x80)
      return "";
  }
  return labelAt(address, bank);
}

string SymbolTable::labelAt(uInt16 address, int bank) const
{
  if(bank >= 0)
  {
    const auto b = myBankLabels.find((uInt32(bank) << 16) | key(address));
    if(b != myBankLabels.end())
      return b->second;
  }
  const auto it = myLabels.find(key(address));
  return it == myLabels.end() || it->second.empty() ? "" : it->second.front();
}

bool SymbolTable::find(const string& name, uInt16& value) const
{
  const auto it = myValues.find(name);
  if(it != myValues.end())
  {
    value = it->second;
    return true;
  }
  auto lower = [](string s) { for(char& c : s) c = char(std::tolower(static_cast<unsigned char>(c))); return s; };
  const string wanted = lower(name);
  for(const auto& v : myValues)
    if(lower(v.first) == wanted)
    {
      value = v.second;
      return true;
    }
  return false;
}

string SymbolTable::sourceLine(uInt16 address, int bank) const
{
  if(bank >= 0)
  {
    const auto b = myBankSource.find((uInt32(bank) << 16) | key(address));
    if(b != myBankSource.end())
      return b->second;
  }
  const auto it = mySource.find(key(address));
  return it == mySource.end() ? "" : it->second;
}

std::vector<string> SymbolTable::names() const
{
  std::vector<string> all;
  for(const auto& v : myValues)
    all.push_back(v.first);
  return all;
}
