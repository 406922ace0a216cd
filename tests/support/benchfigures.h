// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QElapsedTimer;

// What the benchmarks measure: time and the memory the process holds.
class BenchFigures
{
public:
    // The process's resident memory, in MB, after the allocator has given back what it can.
    static double residentMb();
    static double msSince(const QElapsedTimer &timer);
    // Ends the benchmark with the reason, named after it.
    [[noreturn]] static void fail(const char *bench, const char *message);
};
