#ifndef DESERIALIZER_HPP
#define DESERIALIZER_HPP

#include "Serializer.hpp"

// Reader of machine state files (see Serializer). Every primitive throws StateError
// when the data ends or is malformed. A file is read whole into memory when opened
// (through RegularFile: a FIFO or device is refused, never waited on).
class Deserializer
{
  public:
    // Longest string a state file may carry; longer lengths are corrupt data.
    static constexpr int kMaxStringLength = 4096;
    // Largest state file read; the largest machine state is a few tens of KiB.
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    Deserializer() = default;
    virtual ~Deserializer();
    Deserializer(const Deserializer&) = delete;
    Deserializer& operator=(const Deserializer&) = delete;

    bool open(const string& filename);
    void openMemory(const string& bytes);
    bool isOpen() const;
    void close();

    // Whether every byte was read (a complete state has no bytes after its last record).
    bool atEnd();

    int getInt();
    string getString();
    bool getBool();

  private:
    std::istringstream myMemory;
    std::istream* myStream = nullptr;
};

#endif
