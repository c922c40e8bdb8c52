/*
 * Turns a stream of (key, node) pairs into the files a search loads. Each add finds the key
 * through a hash table, then puts the node in the key's inline slots, in a list of its own once
 * those are full, or in a hashed overflow bucket when no further key is admitted. Only finish
 * writes the groups' files, because a key's count and list are settled once the last node is in.
 * The description fits those files only if no add comes after finish.
 */
#include "PairLists.h"

#include "NameIndex.h"
#include "PartFolder.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace corvasel {

PairLists::PairLists(const PartFolder& folder, BucketEncoder& encoder, Limits limits, StopCheck stop)
    : m_folder(folder)
    , m_stop(std::move(stop))
    , m_limits(limits)
    , m_lists(folder, encoder, "q", "searchList", limits.files)
    , m_overflow(folder, encoder, "x", "searchOverflow", limits.files)
{
    m_limits.keys = std::max<std::size_t>(m_limits.keys, 1);
    m_limits.inlineNodes = std::max<std::size_t>(m_limits.inlineNodes, 1);
    m_limits.keysPerGroup = std::max<std::size_t>(m_limits.keysPerGroup, 1);
    // A power of two, so that add can pick a bucket by masking the hash: a limit of 1000 becomes
    // 1024.
    m_limits.overflowBuckets = std::bit_ceil(std::max<std::uint32_t>(m_limits.overflowBuckets, 1));
    // Slots for twice the keys: a probe ends soon.
    m_slots.assign(std::bit_ceil(m_limits.keys * 2), 0);
    m_overflow.resize(m_limits.overflowBuckets);
}

// The key's number, or -1 where it is new and no more keys are told apart.
std::int64_t PairLists::findOrAdd(char32_t a, char32_t b, std::uint32_t hash)
{
    const std::size_t mask = m_slots.size() - 1;
    // Linear probing ends because at least half the slots stay empty.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = m_slots[slot];
        if (held == 0) {
            // Asked only at an empty slot, so known keys are still found when the table is full.
            // Keys are never removed, so a key refused once is refused from then on and its nodes
            // are all in the overflow.
            if (m_keys.size() >= m_limits.keys)
                return -1;
            m_slots[slot] = static_cast<std::uint32_t>(m_keys.size() + 1);
            m_keys.push_back({a, b});
            m_counts.push_back(0);
            m_last.push_back(0);
            m_listOf.push_back(-1);
            m_inline.resize(m_inline.size() + m_limits.inlineNodes);
            return static_cast<std::int64_t>(m_keys.size() - 1);
        }
        const Key& key = m_keys[held - 1];
        if (key.a == a && key.b == b)
            return held - 1;
    }
}

void PairLists::add(char32_t a, char32_t b, std::uint32_t node)
{
    const std::uint32_t hash = NameIndex::PairHash(a, b);
    const std::int64_t found = findOrAdd(a, b, hash);
    if (found < 0) {
        m_overflowed = true;
        m_overflow.add(hash & (m_limits.overflowBuckets - 1), node);
        return;
    }
    const auto key = static_cast<std::size_t>(found);
    // A caption such as "aaa" gives the pair (a, a) twice for one node. As nodes come in order,
    // comparing with the last one is enough, and the count is of nodes, not of occurrences.
    if (m_last[key] == node)
        return;
    m_last[key] = node;
    const std::uint32_t count = m_counts[key]++;
    if (count < m_limits.inlineNodes) {
        m_inline[key * m_limits.inlineNodes + count] = node;
        return;
    }
    // With 16 inline nodes, the 17th gets here first: promote copies the 16, then this node
    // follows, so the list stays in tree order.
    if (m_listOf[key] < 0)
        promote(key);
    m_lists.add(static_cast<std::uint32_t>(m_listOf[key]), node);
}

// A key past its group's share gets a list of its own, from its first node.
void PairLists::promote(std::size_t key)
{
    const std::uint32_t list = m_lists.count();
    m_lists.resize(list + 1);
    m_listOf[key] = static_cast<std::int32_t>(list);
    for (std::size_t i = 0; i < m_limits.inlineNodes; ++i)
        m_lists.add(list, m_inline[key * m_limits.inlineNodes + i]);
}

std::uint32_t PairLists::groupCount() const
{
    // Rounded up, then to a power of two for finish's mask: 130 keys at 64 a group want 3 groups
    // and get 4; no keys still give 1.
    const std::size_t wanted = (m_keys.size() + m_limits.keysPerGroup - 1) / m_limits.keysPerGroup;
    return std::bit_ceil(static_cast<std::uint32_t>(std::max<std::size_t>(wanted, 1)));
}

std::string PairLists::groupText(const std::vector<std::uint32_t>& keys) const
{
    std::string text;
    for (const std::uint32_t key : keys) {
        BucketFiles::AppendNumber(text, m_keys[key].a);
        BucketFiles::AppendNumber(text, m_keys[key].b);
        BucketFiles::AppendNumber(text, m_counts[key]);
        if (m_listOf[key] >= 0) {
            BucketFiles::AppendNumber(text, static_cast<std::uint64_t>(m_listOf[key]));
            m_lists.appendTable(text, static_cast<std::uint32_t>(m_listOf[key]));
            continue;
        }
        std::uint32_t before = 0;
        for (std::uint32_t i = 0; i < m_counts[key]; ++i) {
            const std::uint32_t node = m_inline[key * m_limits.inlineNodes + i];
            // Nodes 5, 9, 12 are written as 5, 4, 3.
            BucketFiles::AppendNumber(text, node - before);
            before = node;
        }
    }
    return text;
}

void PairLists::finish()
{
    // Ended before the groups' files, which carry the lists' tables.
    m_lists.finish();
    m_overflow.finish();
    const std::uint32_t groups = groupCount();
    std::vector<std::vector<std::uint32_t>> members(groups);
    for (std::uint32_t key = 0; key < m_keys.size(); ++key)
        members[NameIndex::PairHash(m_keys[key].a, m_keys[key].b) & (groups - 1)].push_back(key);
    // Every group has its file: a key missing from it has no node.
    for (std::uint32_t group = 0; group < groups; ++group) {
        const std::string number = std::to_string(group);
        m_folder.write("k" + number + ".js", "searchKeys(" + number + ", \"" + groupText(members[group]) + "\")\r\n", m_stop);
    }
}

std::string PairLists::description() const
{
    // An overflow of 0 says that no key went there.
    return "groups: " + std::to_string(groupCount()) + ", inline: " + std::to_string(m_limits.inlineNodes) + ", overflow: "
        + std::to_string(m_overflowed ? m_limits.overflowBuckets : 0) + ", chunks: \"" + (m_overflowed ? m_overflow.table() : "") + "\"";
}

} // namespace corvasel
