#ifndef TIA_HPP
#define TIA_HPP

// Placeholder: the TIA implementation replaces this file.
#include "Device.hpp"

class TIA : public Device
{
};

#endif
