// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/loglines.h"

#include <utility>

// Runs a line's closure now or queues it.
void LogLines::add(std::function<void()> line)
{
    if (m_mode == AtOnce)
        line();
    else
        m_lines.push_back(std::move(line));
}

void LogLines::write()
{
    std::vector<std::function<void()>> lines;
    // Emptied first, so a line that calls add() cannot disturb the loop.
    lines.swap(m_lines);
    for (const std::function<void()> &line : lines)
        line();
}
