#ifndef TEST_PATHS_HPP
#define TEST_PATHS_HPP

#include <string>
#include <vector>
#include <cstdint>

// Where tests find their material: the external test data beside the repository,
// the ROMs this project assembles with dasm, and the source tree.
namespace testpaths {

std::string testdata(const std::string& relative);   // ../shared/testdata/<relative>
std::string rom(const std::string& name);             // <build>/roms/<name>.bin
std::string source(const std::string& relative);      // <repo>/<relative>
std::string binary(const std::string& relative);      // <build>/<relative>

// Whole file as bytes; fails the current test (and returns empty) when unreadable.
std::vector<uint8_t> readFile(const std::string& path);

// A fresh empty directory under the system's temporary directory, removed by the caller.
std::string makeTempDir(const std::string& tag);
void removeTree(const std::string& path);

}  // namespace testpaths

#endif
