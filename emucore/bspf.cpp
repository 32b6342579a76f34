/*
 * Prints a failed assertion with its place to stderr, then aborts.
 */
#include "bspf.hpp"

#include <cstdio>
#include <cstdlib>

void vcsAssertFail(const char* text, const char* file, int line)
{
  std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, text);
  std::fflush(stderr);
  std::abort();
}
