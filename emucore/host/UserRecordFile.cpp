/*
 * Edits a user record file as text. scan finds the byte range and MD5 of each record, recordText
 * formats a record, and withRecord splices it in while copying the text outside replaced records
 * unchanged. save ties them together: it reads the file, reports its problems, builds the new text
 * and writes it back.
 */
#include "UserRecordFile.hpp"

#include "FileReplacer.hpp"
#include "RegularFile.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// Larger files are not user records (the reader stops there as well).
constexpr std::size_t kMaxFileSize = 64u << 20;

// The first four quote positions of a line; false when there are fewer.
bool quotes(const string& line, std::size_t q[4])
{
  // For the line "a" "b" the positions are 0, 2, 4 and 6: the key lies between the first two, the
  // value between the last two.
  std::size_t from = 0;
  for(int i = 0; i < 4; ++i)
  {
    q[i] = line.find('"', from);
    if(q[i] == string::npos)
      return false;
    from = q[i] + 1;
  }
  return true;
}

}  // namespace

std::vector<UserRecordFile::Record> UserRecordFile::scan(const string& text,
                                                         std::vector<string>* problems)
{
  std::vector<Record> records;
  bool inRecord = false;
  Record current{ 0, 0, string(), false };
  std::size_t lineNo = 0;
  auto note = [&](const string& what) {
    if(problems)
      problems->push_back("line " + std::to_string(lineNo) + ": " + what);
  };

  std::size_t pos = 0;
  while(pos < text.size())
  {
    std::size_t next = text.find('\n', pos);
    // One past the newline, so a record's range includes its line ends; a last line without one
    // ends at the text's size.
    next = (next == string::npos) ? text.size() : next + 1;
    ++lineNo;
    string line;
    for(std::size_t i = pos; i < next; ++i)
      if(text[i] != '\t' && text[i] != '\n')
        line += text[i];

    // Outside a record such a line belongs to no range and survives a replacement; inside one it
    // falls within the range and goes with the record.
    const bool blank = line.empty() || line[0] == ';';
    if(!inRecord && blank)
    {
      pos = next;
      continue;
    }
    if(!inRecord)
    {
      inRecord = true;
      current = Record{ pos, next, string(), false };
    }
    current.end = next;
    if(!blank)
    {
      std::size_t q[4];
      if(line == "\"\"")
      {
        current.terminated = true;
      }
      else if(!quotes(line, q))
      {
        note("'" + line + "' is not a \"key\" \"value\" line: it ends the record here");
        // Counts as terminated, so withRecord can still replace the record, including this line.
        current.terminated = true;
      }
      else
      {
        const string key = line.substr(q[0] + 1, q[1] - q[0] - 1);
        const int index = Properties::findKey(key);
        if(index == Properties::Cartridge_MD5)
          current.md5 = line.substr(q[2] + 1, q[3] - q[2] - 1);
        else if(index == Properties::LastPropType)
          note("unknown key '" + key + "' is ignored");
      }
      if(current.terminated)
      {
        records.push_back(current);
        inRecord = false;
      }
    }
    pos = next;
  }
  if(inRecord)
  {
    note("the record" + (current.md5.empty() ? string() : " of " + current.md5) +
         " has no end line \"\" and is not read");
    records.push_back(current);
  }
  return records;
}

string UserRecordFile::recordText(const Properties& record, uInt32 stated)
{
  string out;
  // The MD5 is written whatever the caller's bits say, because scan identifies the record by it.
  // With one bit per key in 32 bits, kNumKeys must not exceed 32.
  stated |= 1u << Properties::Cartridge_MD5;
  for(int key = 0; key < Properties::kNumKeys; ++key)
  {
    if(!(stated & (1u << key)))
      continue;
    string v;
    for(char c : record.value(key))
      if(c != '\t')
        v += c;
    // A quote or line break inside a value would upset the reader's quote positions or lines, so
    // the value is cut there: A "B" is written as A and a space.
    const string::size_type cut = v.find_first_of("\"\r\n");
    if(cut != string::npos)
      v.erase(cut);
    out += string("\"") + Properties::keyName(key) + "\" \"" + v + "\"\n";
  }
  return out + "\"\"\n\n";
}

string UserRecordFile::withRecord(const string& text, const string& md5,
                                  const string& recordText)
{
  const std::vector<Record> records = scan(text, nullptr);
  string out;
  std::size_t copied = 0;
  bool placed = false;
  for(const Record& r : records)
  {
    // Text is copied up to the match and resumes after it. The first match gives way to the new
    // record; further records with the same MD5 are dropped.
    if(r.terminated && r.md5 == md5)
    {
      out.append(text, copied, r.begin - copied);
      if(!placed)
        out += recordText;
      placed = true;
      copied = r.end;
    }
    else if(!r.terminated && !placed)
    {
      // Only the last record can lack its end line: the new one goes before it, so the
      // reader does not take the new lines for the rest of the broken one.
      out.append(text, copied, r.begin - copied);
      out += recordText;
      placed = true;
      copied = r.begin;
    }
  }
  out.append(text, copied, string::npos);
  if(!placed)
  {
    // Without this, the new record's first line would join an unfinished last line.
    if(!out.empty() && out.back() != '\n')
      out += '\n';
    out += recordText;
  }
  return out;
}

bool UserRecordFile::save(const string& path, const Properties& record, uInt32 stated,
                          string& error, std::vector<string>* problems)
{
  string text;
  struct stat st;
  // Only a missing file counts as empty text. Any other stat failure goes on to the read, and a
  // failed read ends the save before existing records could be overwritten.
  if(::stat(path.c_str(), &st) == 0 || errno != ENOENT)
  {
    if(!RegularFile::read(path, text, kMaxFileSize, true, &error))
      return false;
  }
  // Called just for the problem list; withRecord scans again without one, so each problem is
  // reported once.
  scan(text, problems);
  const string md5 = record.get(Properties::Cartridge_MD5);
  if(!FileReplacer::writeFile(path, withRecord(text, md5, recordText(record, stated))))
  {
    // errno is fetched directly after the failed write, before another call can change it.
    error = std::strerror(errno);
    return false;
  }
  return true;
}
