#ifndef SERIALIZER_HPP
#define SERIALIZER_HPP

#include "FileReplacer.hpp"
#include "bspf.hpp"

#include <sstream>
#include <stdexcept>

// Thrown by a state-file primitive that cannot complete (write failed, file ends, bad
// bool marker, absurd string length). Devices and System turn it into a false result.
class StateError : public std::runtime_error
{
  public:
    explicit StateError(const char* what) : std::runtime_error(what) {}
};

// Writer of machine state: little-endian 32-bit ints, bools as 0xFAB1FAB2 / 0xBAD1BAD2,
// strings as length + bytes.
//
// A file target collects the bytes in memory; commit() writes them through a
// FileReplacer (a new temporary file beside the destination, synced and renamed into
// place), so a failed or abandoned save never destroys the previous file. open()
// already creates that temporary file, so an unwritable destination fails at once.
// A memory target (openMemory) is used for in-process snapshots.
class Serializer
{
  public:
    Serializer() = default;
    virtual ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    bool open(const string& filename);
    void openMemory();
    bool isOpen() const;
    // Discards an uncommitted file target; a committed file stays.
    void close();
    // Flushes and moves the written file into place; false (old file kept) on any failure.
    bool commit();

    void putInt(int value);
    void putString(const string& str);
    void putBool(bool b);

    // Bytes written so far to a memory target.
    string data() const { return myMemory.str(); }

  private:
    void check();

    FileReplacer myFile;
    std::ostringstream myMemory;
    std::ostream* myStream = nullptr;
    bool myFailed = false;
};

#endif
