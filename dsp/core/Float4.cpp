/*
 * Allocates zeroed, 16-byte aligned blocks with the nothrow aligned operator new, returning
 * nullptr on failure, and frees them with the matching aligned delete.
 */
#include "dsp/core/Float4.h"

void* allocateAligned(std::size_t count) noexcept
{
    // Rounded up so that an empty request still gives a block that freeAligned accepts.
    const std::size_t bytes = ((count + float4Alignment - 1) / float4Alignment) * float4Alignment;
    void* block = ::operator new (bytes == 0 ? float4Alignment : bytes, std::align_val_t{float4Alignment},
                                  std::nothrow);
    if (block != nullptr)
        std::memset(block, 0, bytes);
    return block;
}

Float4* allocateFloat4Array(std::size_t count) noexcept
{
    // Guards count * 16 against wrapping, which would give a short block.
    if (count > SIZE_MAX / sizeof(Float4))
        return nullptr;
    return static_cast<Float4*>(allocateAligned(count * sizeof(Float4)));
}

void freeAligned(void* block) noexcept
{
    ::operator delete (block, std::align_val_t{float4Alignment});
}
