/*
 * Parses leading decimal numbers with clamping, and ends the program on a failed assertion.
 */
#include "bspf.hpp"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

int leadingDecimal(const char* text)
{
  if(!text)
    return 0;
  while(std::isspace(static_cast<unsigned char>(*text)))
    ++text;
  bool negative = false;
  if(*text == '-' || *text == '+')
    negative = *text++ == '-';
  // Accumulated negatively, so INT_MIN itself fits.
  Int64 v = 0;
  for(; *text >= '0' && *text <= '9'; ++text)
    if(v > Int64(INT_MIN))
      v = v * 10 - (*text - '0');
  if(v < Int64(INT_MIN))
    v = INT_MIN;
  // Without a minus, 2147483648 has no int form and becomes INT_MAX.
  if(!negative)
    return v < -Int64(INT_MAX) ? INT_MAX : int(-v);
  return int(v);
}

void vcsAssertFail(const char* text, const char* file, int line)
{
  std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, text);
  std::fflush(stderr);
  std::abort();
}
