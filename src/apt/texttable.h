// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/compacttext.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// Texts by byte keys, for tens of thousands of entries that are filled once and then only
// read. The keys lie in a few large blocks and the table is open addressing: filling it
// takes no allocation per entry, and freeing it a few frees and one release of each text.
class TextTable
{
public:
    // The hash that find(), insert() and remove() take for a key.
    static quint32 hashOf(const char *key, int length);

    // Entries ever added, those removed since included.
    bool isEmpty() const { return m_entries.empty(); }
    // Room for more entries without growing.
    void reserve(int more);

    // The text of key; null when the table has none.
    const CompactText *find(quint32 hash, const char *key, int length) const;
    // Adds key, moving text in, unless the table has it already: the first stays.
    // Returns whether it was added.
    bool insert(quint32 hash, const char *key, int length, CompactText &text);
    // Lets go of the text of key, if the table has it.
    void remove(quint32 hash, const char *key, int length);

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 entry = 0; // index in m_entries plus one; 0 is a free slot
    };
    struct Entry
    {
        const char *key;
        int length;
        CompactText text; // null once removed
    };

    // The slot of key, or the free one where it would go.
    quint32 slotOf(quint32 hash, const char *key, int length) const;
    void grow(size_t entries);
    const char *store(const char *key, int length);

    std::vector<Slot> m_slots; // a power of two of them, at most half taken
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_free = nullptr; // the rest of the last block
    qint64 m_left = 0;
};
