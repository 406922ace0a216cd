// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <future>

// glibc grows the heap of a thread's arena page by page as it is used, each step an
// mprotect that takes the address space's lock, which every other thread's page fault
// waits for: thousands of them while a thread makes tens of thousands of entries. Room
// taken in blocks up front needs a few steps; freed, it stays the arena's to grow into.
class HeapReserve
{
public:
    // Room for bytes more on the calling thread's heap.
    static void reserve(qint64 bytes);

    // The same room, with its pages made resident on another thread meanwhile: the faults
    // of their first use, several microseconds each on a virtual machine, do not fall on
    // the calling thread then. It is of use once made; what is left of it goes with the
    // object. (Freed at once, it would be given back as the free end of the heap: a block
    // at its end stays taken until then.)
    explicit HeapReserve(qint64 bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve &) = delete;
    HeapReserve &operator=(const HeapReserve &) = delete;

private:
    std::future<void> m_made;
    void *m_last = nullptr;
};
