#ifndef BSPF_HPP
#define BSPF_HPP

// The core's fixed-width integer names.
#include <cstdint>
#include <string>

typedef int8_t   Int8;
typedef uint8_t  uInt8;
typedef int16_t  Int16;
typedef uint16_t uInt16;
typedef int32_t  Int32;
typedef uint32_t uInt32;
typedef int64_t  Int64;
typedef uint64_t uInt64;

using std::string;

// The decimal number at the front of `text`, as the configuration and property files
// are read: leading white space, an optional sign, digits; whatever follows is ignored
// ("12px" reads 12), text without digits (or null) reads 0, and values beyond the int
// range are pinned at its ends.
int leadingDecimal(const char* text);
inline int leadingDecimal(const string& text) { return leadingDecimal(text.c_str()); }

// Programming errors stop the program in every build, with the condition's text.
[[noreturn]] void vcsAssertFail(const char* text, const char* file, int line);
#define VCS_ASSERT(cond) do { if(!(cond)) vcsAssertFail(#cond, __FILE__, __LINE__); } while(0)
#define VCS_ASSERT_TEXT(cond, text) do { if(!(cond)) vcsAssertFail(text, __FILE__, __LINE__); } while(0)
#endif
