// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchfigures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

// Takes memory and time readings for benchmarks and ends a run that cannot go on.
double BenchFigures::residentMb()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages: 2560 pages of 4096 bytes give 10 MB. An unreadable
    // file gives 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double BenchFigures::msSince(const QElapsedTimer &timer)
{
    // Nanoseconds keep the fraction: 1500000 gives 1.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

void BenchFigures::fail(const char *bench, const char *message)
{
    std::fprintf(stderr, "%s: %s\n", bench, message);
    std::exit(1);
}
