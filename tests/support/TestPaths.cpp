/*
 * Joins compile-time base directories with relative names to give tests their paths, and wraps
 * file reading and temporary directories so that a failure is reported to the running GoogleTest
 * test.
 */
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>

namespace testpaths {

std::string testdata(const std::string& relative)
{
  const char* env = std::getenv("VCS_TESTDATA_DIR");
  // An unset or empty variable falls back to the compiled-in directory.
  std::string base = (env && *env) ? env : VCS_TESTDATA_DIR;
  return base + "/" + relative;
}

std::string rom(const std::string& name) { return std::string(VCS_ROM_DIR) + "/" + name + ".bin"; }
std::string source(const std::string& relative) { return std::string(VCS_SOURCE_DIR) + "/" + relative; }
std::string binary(const std::string& relative) { return std::string(VCS_BINARY_DIR) + "/" + relative; }

std::vector<uint8_t> readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if(!in)
  {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string makeTempDir(const std::string& tag)
{
  // mkdtemp overwrites the six X characters in place, so it needs this writable string.
  std::string templ = (std::filesystem::temp_directory_path() / ("vcsplay-" + tag + "-XXXXXX")).string();
  char* made = mkdtemp(templ.data());
  if(!made)
    ADD_FAILURE() << "mkdtemp failed for " << templ;
  return made ? std::string(made) : std::string();
}

void removeTree(const std::string& path)
{
  // With an error code remove_all reports failures without throwing; the empty path of a failed
  // makeTempDir is skipped.
  std::error_code ec;
  if(!path.empty())
    std::filesystem::remove_all(path, ec);
}

}  // namespace testpaths
