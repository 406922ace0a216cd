// SPDX-License-Identifier: GPL-3.0-or-later
#include "heapreserve.h"

#include <cstdlib>
#include <vector>

void HeapReserve::reserve(qint64 bytes)
{
#ifdef __GLIBC__
    constexpr qint64 block = 120 << 10; // below glibc's least mmap threshold: from the heap
    // A thread's heap holds 64 MiB at most; more comes from further heaps.
    bytes = qBound<qint64>(0, bytes, Q_INT64_C(256) << 20);
    std::vector<void *> blocks;
    blocks.reserve(size_t(bytes / block + 1));
    for (qint64 taken = 0; taken < bytes; taken += block)
        blocks.push_back(std::malloc(size_t(block)));
    // In the order taken, so that they join one free stretch before the heap's end.
    for (void *taken : blocks)
        std::free(taken);
#else
    Q_UNUSED(bytes)
#endif
}
