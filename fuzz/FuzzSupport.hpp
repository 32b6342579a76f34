#ifndef FUZZSUPPORT_HPP
#define FUZZSUPPORT_HPP

// What every fuzz target needs: a private scratch directory (removed at exit), writing
// the input to a file there, and a hard stop when an invariant breaks.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// "<TMPDIR or /tmp>/vcsfuzz-XXXXXX", made once per process and removed at exit with
// everything in it.
const std::string& scratchDir();
// scratchDir() + "/" + name.
std::string scratchPath(const std::string& name);
// Writes the bytes to the file (truncating it); aborts when that fails.
void writeFile(const std::string& path, const uint8_t* data, std::size_t size);
std::string readFile(const std::string& path);
// Names of the entries of a directory, "." and ".." left out.
std::size_t entryCount(const std::string& dir);

// Stops the run with a message, so libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) { if(!ok) fail(what); }

}  // namespace fuzz

#endif
