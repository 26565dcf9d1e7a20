/*
 * Finds a built-in resource by hashing its name and binary-searching the hash-sorted table.
 */
#include "resources/ResourceTable.h"

namespace Resources
{
uint32_t hashResourceName(const char* name) noexcept
{
    uint32_t h = 0;
    for (const char* c = name; *c != 0; ++c)
        h = 31u * h + (uint32_t)(int32_t)(signed char)*c;
    return h;
}

const char* getNamedResource(const char* name, int& numBytes) noexcept
{
    numBytes = 0;
    if (name == nullptr || *name == 0)
        return nullptr;

    const uint32_t hash = hashResourceName(name);
    int low = 0, high = detail::namedEntryCount - 1;
    while (low <= high)
    {
        // Written this way so that low + high cannot overflow.
        const int middle = low + (high - low) / 2;
        const detail::NamedEntry& entry = detail::namedEntries[middle];
        if (entry.hash == hash)
        {
            numBytes = entry.size;
            return entry.data;
        }
        if (entry.hash < hash)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}
} // namespace Resources
