#pragma once

// The generated table behind Resources::getNamedResource.

#include "resources/Resources.h"

namespace Resources::detail
{
struct NamedEntry
{
    uint32_t hash;
    const char* data;
    int size;
};

// Sorted by hash, no two alike (the generator refuses to build otherwise).
extern const NamedEntry namedEntries[];
extern const int namedEntryCount;
} // namespace Resources::detail
