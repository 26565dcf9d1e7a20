#pragma once

#include <cstddef>

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no cut or overlong sequences,
// no surrogates, nothing above U+10FFFF. JUCE decodes anything else by guesswork, and some of its
// conversions then write past their buffers or give texts whose length in bytes changes when written.
bool isStrictUtf8(const char* bytes, size_t numBytes) noexcept;
