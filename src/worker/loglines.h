// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

// Log lines written at once, or held and written later in the order they were met: work
// done ahead of its turn on another thread keeps its lines for the moment of its turn.
class LogLines
{
public:
    enum Mode {
        AtOnce,
        Held,
    };

    explicit LogLines(Mode mode = AtOnce)
        : m_mode(mode)
    {
    }

    // line writes the line; it is called now, or kept with what it needs until write().
    void add(std::function<void()> line);
    // Writes the held lines, in their order, and forgets them.
    void write();

private:
    Mode m_mode;
    std::vector<std::function<void()>> m_lines;
};
