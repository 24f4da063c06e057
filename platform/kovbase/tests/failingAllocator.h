// An operator new of the test program's own whose n-th allocation from a
// moment on fails: a test arms failCountdown and sees whether the code
// under test ran out of memory (failureHit) and gave back what it took
// (liveBlocks). Library code built into the program calls it as well. A
// program includes this header in one source file only: it defines the
// replaceable allocation functions.
#pragma once

#include <cstdlib>
#include <new>

namespace {

// 0: allocations succeed; n > 0: the n-th allocation from now fails.
long failCountdown = 0;
bool failureHit = false;
long liveBlocks = 0;

void* allocate(size_t size)
{
    if (failCountdown > 0 && --failCountdown == 0) {
        failureHit = true;
        throw std::bad_alloc();
    }
    void* p = std::malloc(size > 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    ++liveBlocks;
    return p;
}

void release(void* p) noexcept
{
    if (p != nullptr) {
        --liveBlocks;
        std::free(p);
    }
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
