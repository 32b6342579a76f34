#ifndef USERRECORDFILE_HPP
#define USERRECORDFILE_HPP

#include "bspf.hpp"
#include "Properties.hpp"

#include <vector>

// The text of a user properties file ("user.pro"), cut into records the way the record
// reader reads it, so that one game's record can be replaced while every other byte of
// the file stays as it was, and so that the damage the reader would silently skip (a
// line that is no "key" "value" pair, a record that runs into the end of the file) can
// be reported.
class UserRecordFile
{
  public:
    struct Record
    {
      std::size_t begin, end;   // bytes [begin, end) of the text, its lines included
      string md5;               // the value of its "Cartridge.MD5" line, or empty
      bool terminated;          // ended by a line "" or a malformed line (it is read)
    };

    // The records of `text` in order; the lines the reader would complain about, as
    // "line N: ..." texts, into problems when given.
    static std::vector<Record> scan(const string& text, std::vector<string>* problems);

    // One record in the file's format: the MD5, then every key marked in `stated`
    // (bit 1 << key), then the terminator line and an empty line. Quotes, tabs and line
    // breaks cannot be written in a value: the value is cut at the first quote or line
    // break and its tabs are dropped, as the reader would.
    static string recordText(const Properties& record, uInt32 stated);

    // `text` with the game's records replaced by `recordText`: in place of the first one
    // (the others of that MD5 dropped), or after the last complete record when there is
    // none (before a final record that runs into the end of the file, which stays last).
    static string withRecord(const string& text, const string& md5, const string& recordText);

    // Reads `path` (a missing file counts as empty), puts the record in and writes the
    // file back through the safe replacement. False with the reason in error.
    static bool save(const string& path, const Properties& record, uInt32 stated,
                     string& error, std::vector<string>* problems = nullptr);
};

#endif
