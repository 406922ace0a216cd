// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// glibc grows the heap of a thread's arena page by page as it is used, each step an
// mprotect that takes the address space's lock, which every other thread's page fault
// waits for: thousands of them while a thread makes tens of thousands of entries. Room
// taken in blocks up front needs a few steps; freed, it stays the arena's to grow into.
class HeapReserve
{
public:
    // Room for bytes more on the calling thread's heap.
    static void reserve(qint64 bytes);
};
