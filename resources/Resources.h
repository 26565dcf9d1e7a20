#pragma once

// The data built into the plug-in: the editor's images and fonts, the room impulse responses, the
// reverb tones, the LFO curves and the preset states. Each entry is a named constant (its bytes and
// their size, e.g. Resources::default_tovi and Resources::default_toviSize) and can be found by
// name at run time. The preset manager's own images and fonts have constants only, in
// PresetManagerResources. The constants come from a header generated at build time.

#include "GeneratedResources.h"

#include <cstdint>

namespace Resources
{
// The entry named `name` (zero-terminated UTF-8): its bytes, with `numBytes` set to its size; or
// null with `numBytes` 0 for a null, empty or unknown name. Entries are told apart by the hash of
// their names alone, so a name outside the table that shares an entry's hash finds that entry.
// Allocates nothing; the bytes are never freed or changed.
const char* getNamedResource(const char* name, int& numBytes) noexcept;

// The hash the lookup uses: h = 31 h + b over the bytes of the name, each byte taken as signed.
uint32_t hashResourceName(const char* name) noexcept;
} // namespace Resources
