// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/heapreserve.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#ifdef __GLIBC__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kBlock = 120 << 10; // below glibc's least mmap threshold: from the heap
// A thread's heap holds 64 MiB at most; more comes from further heaps.
constexpr qint64 kMostRoom = Q_INT64_C(256) << 20;

std::vector<void *> takeBlocks(qint64 bytes)
{
    std::vector<void *> blocks;
    bytes = qBound<qint64>(0, bytes, kMostRoom);
    blocks.reserve(size_t(bytes / kBlock + 1));
    for (qint64 taken = 0; taken < bytes; taken += kBlock) {
        if (void *const block = std::malloc(size_t(kBlock)))
            blocks.push_back(block);
    }
    return blocks;
}

// In the order taken, so that they join one free stretch.
void freeBlocks(const std::vector<void *> &blocks)
{
    for (void *taken : blocks)
        std::free(taken);
}

#ifdef __GLIBC__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; an older kernel refuses it, and the pages come as used
#endif
void makeResident(const std::vector<void *> &blocks)
{
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    for (void *block : blocks) {
        // The whole pages of the block.
        char *const begin = static_cast<char *>(block) + (page - quintptr(block) % page) % page;
        const quintptr length = (quintptr(static_cast<char *>(block) + kBlock - begin) / page) * page;
        if (length > 0)
            madvise(begin, length, MADV_POPULATE_WRITE);
    }
}
#endif

} // namespace

void HeapReserve::reserve(qint64 bytes)
{
#ifdef __GLIBC__
    freeBlocks(takeBlocks(bytes));
#else
    Q_UNUSED(bytes)
#endif
}

HeapReserve::HeapReserve(qint64 bytes)
{
#ifdef __GLIBC__
    std::vector<void *> blocks = takeBlocks(bytes);
    if (blocks.empty())
        return;
    m_last = blocks.back();
    blocks.pop_back();
    try {
        m_made = std::async(std::launch::async, [blocks] {
            makeResident(blocks);
            freeBlocks(blocks);
        });
    } catch (const std::system_error &) {
        // No thread to be had: the room stays as reserve() leaves it.
        freeBlocks(blocks);
    }
#else
    Q_UNUSED(bytes)
#endif
}

HeapReserve::~HeapReserve()
{
    if (m_made.valid())
        m_made.wait();
    std::free(m_last);
}
