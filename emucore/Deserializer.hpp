#ifndef DESERIALIZER_HPP
#define DESERIALIZER_HPP

#include "Serializer.hpp"

// Reader of machine state files (see Serializer). Every primitive throws StateError
// when the data ends or is malformed.
class Deserializer
{
  public:
    // Longest string a state file may carry; longer lengths are corrupt data.
    static constexpr int kMaxStringLength = 4096;

    Deserializer() = default;
    virtual ~Deserializer();
    Deserializer(const Deserializer&) = delete;
    Deserializer& operator=(const Deserializer&) = delete;

    bool open(const string& filename);
    void openMemory(const string& bytes);
    bool isOpen() const;
    void close();

    int getInt();
    string getString();
    bool getBool();

  private:
    std::ifstream myFile;
    std::istringstream myMemory;
    std::istream* myStream = nullptr;
};

#endif
