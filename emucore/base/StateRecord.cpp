/*
 * Prints the stderr line for guard() before it turns an exception into false.
 */
#include "StateRecord.hpp"

#include <iostream>

void StateRecord::report(Direction direction, const char* name)
{
  std::cerr << "Unknown error in " << (direction == Saving ? "save" : "load") << " state for '"
            << name << "'" << std::endl;
}
