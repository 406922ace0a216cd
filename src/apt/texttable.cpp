// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/texttable.h"

#include <QHashFunctions>

#include <cstring>

namespace {

// Maps byte strings to texts with an open-addressed hash table. Slots hold a hash and the number
// of an entry, entries hold the text and a pointer to the key, and the key's bytes lie in blocks
// that do not move. Lookups, insertions and removals all go through slotOf(), and the hash passed
// in must be the same for the same key each time.
constexpr qint64 kBlockSize = 64 << 10;

// The slot a hash starts at: its high bits, mixed, as the low ones may choose the table.
quint32 startOf(quint32 hash, size_t size)
{
    // The mask works only because the number of slots is a power of two, which grow() keeps.
    return quint32((quint64(hash) * Q_UINT64_C(0x9E3779B97F4A7C15)) >> 32) & quint32(size - 1);
}

} // namespace

quint32 TextTable::hashOf(const char *key, int length)
{
    return quint32(qHashBits(key, size_t(length), 0));
}

void TextTable::reserve(int more)
{
    const size_t wanted = m_entries.size() + size_t(qMax(more, 0));
    // At least doubled, as room for just one more would move all entries at every insertion.
    if (wanted > m_entries.capacity())
        m_entries.reserve(qMax(wanted, 2 * m_entries.capacity()));
    // The slots stay at most half full, so a probe always meets a free one and ends.
    if (2 * wanted > m_slots.size())
        grow(wanted);
}

const CompactText *TextTable::find(quint32 hash, const char *key, int length) const
{
    if (m_slots.empty())
        return nullptr;
    // slotOf() needs at least one slot, hence the check above.
    const Slot &slot = m_slots[slotOf(hash, key, length)];
    if (slot.entry == 0)
        return nullptr;
    const CompactText &text = m_entries[slot.entry - 1].text;
    return text.isNull() ? nullptr : &text;
}

bool TextTable::insert(quint32 hash, const char *key, int length, CompactText &text)
{
    // Must precede slotOf(): growing replaces the slots and would leave the reference dangling.
    reserve(1);
    Slot &slot = m_slots[slotOf(hash, key, length)];
    if (slot.entry != 0) {
        // A removed key takes a text again as a new one would.
        Entry &entry = m_entries[slot.entry - 1];
        // The caller's text is left untouched when the key already has one.
        if (!entry.text.isNull())
            return false;
        entry.text = std::move(text);
        return true;
    }
    m_entries.push_back(Entry{store(key, length), length, std::move(text)});
    slot.hash = hash;
    // Numbered from 1, as 0 marks a free slot.
    slot.entry = quint32(m_entries.size());
    return true;
}

void TextTable::remove(quint32 hash, const char *key, int length)
{
    if (m_slots.empty())
        return;
    const Slot &slot = m_slots[slotOf(hash, key, length)];
    // Only the text goes. A freed slot would cut the probe path to keys stored beyond it.
    if (slot.entry != 0)
        m_entries[slot.entry - 1].text = CompactText();
}

quint32 TextTable::slotOf(quint32 hash, const char *key, int length) const
{
    const size_t mask = m_slots.size() - 1;
    for (quint32 at = startOf(hash, m_slots.size());; at = quint32((at + 1) & mask)) {
        const Slot &slot = m_slots[at];
        if (slot.entry == 0)
            return at;
        if (slot.hash != hash)
            continue;
        const Entry &entry = m_entries[slot.entry - 1];
        if (entry.length == length && std::memcmp(entry.key, key, size_t(length)) == 0)
            return at;
    }
}

void TextTable::grow(size_t entries)
{
    // For 100 entries, 64 doubles to 128 and then 256, the first size to reach 200.
    size_t size = qMax<size_t>(m_slots.size(), 64);
    while (size < 2 * entries)
        size *= 2;
    std::vector<Slot> grown(size);
    for (const Slot &slot : m_slots) {
        if (slot.entry == 0)
            continue;
        // The kept hash places the slot anew without reading the key.
        quint32 at = startOf(slot.hash, size);
        while (grown[at].entry != 0)
            at = quint32((at + 1) & (size - 1));
        grown[at] = slot;
    }
    m_slots.swap(grown);
}

const char *TextTable::store(const char *key, int length)
{
    // What is left of the old block stays unused; a key longer than a block gets one of its own
    // size.
    if (m_left < length) {
        const qint64 size = qMax<qint64>(kBlockSize, length);
        m_blocks.emplace_back(new char[size_t(size)]);
        m_free = m_blocks.back().get();
        m_left = size;
    }
    char *const stored = m_free;
    if (length > 0)
        std::memcpy(stored, key, size_t(length));
    m_free += length;
    m_left -= length;
    return stored;
}
