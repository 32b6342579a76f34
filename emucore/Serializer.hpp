#ifndef SERIALIZER_HPP
#define SERIALIZER_HPP

#include "bspf.hpp"

#include <fstream>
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
// A file target is written beside the destination ("<name>.tmp.<pid>") and renamed into
// place by commit(), so a failed or abandoned save never destroys the previous file.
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

    std::ofstream myFile;
    std::ostringstream myMemory;
    std::ostream* myStream = nullptr;
    string myFilename;
    string myTempName;
    bool myFailed = false;
};

#endif
