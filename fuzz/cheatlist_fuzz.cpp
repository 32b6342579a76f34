// libFuzzer target: any bytes as the shared cheat list "cheat.txt": read into lines and
// every line parsed as "%x-%x comment". Lines and comments stay within their limits.
#include "FuzzSupport.hpp"

#include "gamefiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = fuzz::scratchPath("cheat.txt");
  fuzz::writeFile(path, data, size);
  const std::vector<std::string> lines = read_cheat_list(path.c_str());
  fuzz::check(lines.size() <= 8192, "more lines than the list keeps");
  for(const std::string& line : lines)
  {
    fuzz::check(!line.empty(), "a blank line was kept");
    unsigned address = 0, value = 0;
    std::string comment;
    if(parse_cheat_list_line(line.c_str(), address, value, comment))
      fuzz::check(comment.size() <= 25, "a comment longer than 25 characters");
  }
  return 0;
}
