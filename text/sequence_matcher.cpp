/*
 * Performs difflib-style matching over integer sequences. The constructor turns both inputs into
 * dense ids plus an index of where each id occurs in b. find_longest_match then picks a table or
 * suffix-automaton search per range, and matching_blocks keeps splitting the ranges around each
 * longest block. opcodes and ratio both read the cached blocks, so the splitting runs once per
 * matcher, and every search reports work to check_cancel, which may throw MatchCancelled.
 */
#include "text/sequence_matcher.h"

#include <QHash>
#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace tavindo {

const char* op_tag_name(OpTag tag) {
    switch (tag) {
    case OpTag::Equal:
        return "equal";
    case OpTag::Replace:
        return "replace";
    case OpTag::Delete:
        return "delete";
    case OpTag::Insert:
        return "insert";
    }
    // Reached only for a value outside the four enumerators.
    return "equal";
}

namespace {

// Gives the distinct values of b dense ids 0..k-1 and maps a's values to them (-1 when absent from b).
template <typename Lookup, typename Insert>
void densify(const std::vector<SequenceMatcher::Element>& a, const std::vector<SequenceMatcher::Element>& b,
             std::vector<int>& a_ids, std::vector<int>& b_ids, int& distinct, Lookup&& lookup, Insert&& insert) {
    // b is densified first so every id exists before a is looked up; values of a that never occur
    // in b get -1 and can never match.
    b_ids.resize(b.size());
    for (size_t j = 0; j < b.size(); ++j)
        b_ids[j] = insert(b[j], distinct);
    a_ids.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        a_ids[i] = lookup(a[i]);
}

} // namespace

SequenceMatcher::SequenceMatcher(std::vector<Element> a, std::vector<Element> b) {
    Element largest = 0;
    for (Element x : b)
        largest = std::max(largest, x);
    int distinct = 0;
    // Small alphabets index a vector of size largest + 1, at most 2^18 ints; one value such as
    // 0xE0001 in b sends the whole pair to the hash map.
    if (largest < (1u << 18)) {
        // Characters and interned tokens: a flat table.
        std::vector<int> id_of(size_t(largest) + 1, -1);
        densify(
            a, b, a_, b_, distinct, [&](Element x) { return x <= largest ? id_of[x] : -1; },
            [&](Element x, int& next) {
                if (id_of[x] < 0)
                    id_of[x] = next++;
                return id_of[x];
            });
    } else {
        std::unordered_map<Element, int> id_of;
        id_of.reserve(b.size());
        densify(
            a, b, a_, b_, distinct,
            [&](Element x) {
                auto it = id_of.find(x);
                return it == id_of.end() ? -1 : it->second;
            },
            [&](Element x, int& next) {
                auto inserted = id_of.emplace(x, next);
                if (inserted.second)
                    ++next;
                return inserted.first->second;
            });
    }

    distinct_ = distinct;
    // Positions of every id in b, ascending.
    b2j_start_.assign(size_t(distinct) + 1, 0);
    for (int id : b_)
        ++b2j_start_[size_t(id) + 1];
    for (int x = 0; x < distinct; ++x)
        b2j_start_[size_t(x) + 1] += b2j_start_[size_t(x)];
    b2j_pos_.resize(b_.size());
    // fill[x] is the next free slot of id x; the last start entry is only the end marker.
    std::vector<int> fill(b2j_start_.begin(), b2j_start_.end() - 1);
    for (int j = 0; j < int(b_.size()); ++j)
        b2j_pos_[size_t(fill[size_t(b_[size_t(j)])]++)] = j;

    len_prev_.assign(b_.size(), 0);
    len_cur_.assign(b_.size(), 0);
    row_prev_.assign(b_.size(), 0);
    row_cur_.assign(b_.size(), 0);
}

SequenceMatcher SequenceMatcher::from_code_points(const QString& a, const QString& b) {
    auto points = [](const QString& text) {
        std::vector<Element> out;
        out.reserve(size_t(text.size()));
        const int n = text.size();
        for (int i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            // A valid surrogate pair becomes one element; a lone surrogate stays as its own unit
            // value.
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
                ++i;
            } else {
                out.push_back(c.unicode());
            }
        }
        return out;
    };
    return SequenceMatcher(points(a), points(b));
}

SequenceMatcher SequenceMatcher::from_tokens(const QStringList& a, const QStringList& b) {
    // One table serves both lists, so equal tokens in a and b share an id; ids follow first-seen
    // order, a first.
    QHash<QString, Element> ids;
    auto intern = [&ids](const QStringList& tokens) {
        std::vector<Element> out;
        out.reserve(size_t(tokens.size()));
        for (const QString& token : tokens) {
            auto it = ids.constFind(token);
            if (it == ids.constEnd())
                it = ids.insert(token, Element(ids.size()));
            out.push_back(it.value());
        }
        return out;
    };
    std::vector<Element> first = intern(a);
    std::vector<Element> second = intern(b);
    return SequenceMatcher(std::move(first), std::move(second));
}

void SequenceMatcher::check_cancel(std::int64_t work) {
    work_since_check_ += work;
    // The callback runs at most once per 65536 units of work, not on every step.
    if (work_since_check_ < (1 << 16))
        return;
    work_since_check_ = 0;
    if (cancelled_ && cancelled_())
        throw MatchCancelled();
}

MatchingBlock SequenceMatcher::find_longest_match(int alo, int ahi, int blo, int bhi) {
    // The product is 64-bit because two ranges of 100000 elements give 10^10 cells. With the
    // default limit, a 200 by 300 range (60000 cells) uses the table and a 300 by 300 one (90000)
    // uses the automaton.
    const std::int64_t cells = std::int64_t(ahi - alo) * std::int64_t(bhi - blo);
    MatchingBlock m =
        cells <= table_limit_ ? longest_by_table(alo, ahi, blo, bhi) : longest_by_automaton(alo, ahi, blo, bhi);
    // difflib widens the block over junk elements next to it; without junk these loops never move, and they
    // stay so the result is identical by construction.
    while (m.a > alo && m.b > blo && a_[size_t(m.a - 1)] == b_[size_t(m.b - 1)]) {
        --m.a;
        --m.b;
        ++m.size;
    }
    while (m.a + m.size < ahi && m.b + m.size < bhi && a_[size_t(m.a + m.size)] == b_[size_t(m.b + m.size)])
        ++m.size;
    return m;
}

// difflib's search: for every row i, the length of the common run ending at (i, j) for each j where
// b[j] == a[i]. The first (i, j) in row order that reaches the final maximum wins.
MatchingBlock SequenceMatcher::longest_by_table(int alo, int ahi, int blo, int bhi) {
    int besti = alo;
    int bestj = blo;
    int bestsize = 0;
    // A row number no entry carries yet, so the first row sees no previous matches.
    ++row_;
    for (int i = alo; i < ahi; ++i) {
        const std::uint64_t row = ++row_;
        const std::uint64_t previous = row - 1;
        const int id = a_[size_t(i)];
        if (id >= 0) {
            const int* pos = b2j_pos_.data() + b2j_start_[size_t(id)];
            const int* end = b2j_pos_.data() + b2j_start_[size_t(id) + 1];
            pos = std::lower_bound(pos, end, blo);
            const int* first = pos;
            for (; pos != end && *pos < bhi; ++pos) {
                const int j = *pos;
                // A run extends only if position j-1 was stamped in the previous row; earlier
                // calls left only smaller stamps. For a = "ab", b = "ab", the row of a[0] sets
                // length 1 at j 0, and the row of a[1] finds it and sets 2, giving {0, 0, 2}.
                const int k = (j > 0 && row_prev_[size_t(j - 1)] == previous) ? len_prev_[size_t(j - 1)] + 1 : 1;
                len_cur_[size_t(j)] = k;
                row_cur_[size_t(j)] = row;
                // The strict comparison keeps the first (i, j) that reaches a length.
                if (k > bestsize) {
                    besti = i - k + 1;
                    bestj = j - k + 1;
                    bestsize = k;
                }
            }
            check_cancel(1 + (pos - first));
        } else {
            check_cancel(1);
        }
        // The swap needs no clearing, because the stale stamps mark old entries absent. A row
        // whose element is absent from b stamps nothing, so no run survives it.
        std::swap(len_prev_, len_cur_);
        std::swap(row_prev_, row_cur_);
    }
    return {besti, bestj, bestsize};
}

inline int SequenceMatcher::next_state(int state, int symbol) const {
    if (state == 0)
        return root_next_[size_t(symbol)];
    for (int e = states_[size_t(state)].edges; e >= 0; e = edges_[size_t(e)].next) {
        if (edges_[size_t(e)].symbol == symbol)
            return edges_[size_t(e)].target;
    }
    return -1;
}

inline void SequenceMatcher::set_next_state(int state, int symbol, int target) {
    if (state == 0) {
        root_next_[size_t(symbol)] = target;
        return;
    }
    for (int e = states_[size_t(state)].edges; e >= 0; e = edges_[size_t(e)].next) {
        if (edges_[size_t(e)].symbol == symbol) {
            edges_[size_t(e)].target = target;
            return;
        }
    }
    // A missing transition is prepended to the state's edge list.
    edges_.push_back({symbol, target, states_[size_t(state)].edges});
    states_[size_t(state)].edges = int(edges_.size()) - 1;
}

// The same block as the table, in linear time. The longest match is the longest common substring of the two
// ranges; the table keeps the first (i, j) in row order that reaches it, that is the smallest end i in a and,
// for it, the smallest end j in b. Walking a through the suffix automaton of b's range gives, for every i, the
// longest suffix of a[alo..i] found in b's range, and the automaton state of a string knows its first end in b.
MatchingBlock SequenceMatcher::longest_by_automaton(int alo, int ahi, int blo, int bhi) {
    states_.clear();
    edges_.clear();
    // Each large range gets a fresh automaton, and the root's transitions are reset for every id
    // of b.
    root_next_.assign(size_t(distinct_), -1);
    // A suffix automaton of n symbols has under 2n states and 3n transitions, so these
    // reservations avoid regrowth.
    states_.reserve(2 * size_t(bhi - blo) + 2);
    edges_.reserve(3 * size_t(bhi - blo) + 4);
    states_.push_back({0, -1, -1, -1});
    int last = 0;
    for (int pos = 0; pos < bhi - blo; ++pos) {
        const int c = b_[size_t(blo + pos)];
        const int cur = int(states_.size());
        states_.push_back({states_[size_t(last)].len + 1, -1, pos, -1});
        int p = last;
        while (p != -1 && next_state(p, c) == -1) {
            set_next_state(p, c, cur);
            p = states_[size_t(p)].link;
        }
        if (p == -1) {
            states_[size_t(cur)].link = 0;
        } else {
            const int q = next_state(p, c);
            if (states_[size_t(p)].len + 1 == states_[size_t(q)].len) {
                states_[size_t(cur)].link = q;
            } else {
                // The clone's strings are suffixes of q's, so q's first end is also their earliest
                // end; the new end pos is larger than it.
                const int clone = int(states_.size());
                states_.push_back(
                    {states_[size_t(p)].len + 1, states_[size_t(q)].link, states_[size_t(q)].first_end, -1});
                for (int e = states_[size_t(q)].edges; e >= 0; e = edges_[size_t(e)].next) {
                    const Edge copy = edges_[size_t(e)];
                    edges_.push_back({copy.symbol, copy.target, states_[size_t(clone)].edges});
                    states_[size_t(clone)].edges = int(edges_.size()) - 1;
                }
                while (p != -1 && next_state(p, c) == q) {
                    set_next_state(p, c, clone);
                    p = states_[size_t(p)].link;
                }
                states_[size_t(q)].link = clone;
                states_[size_t(cur)].link = clone;
            }
        }
        last = cur;
        if ((pos & 4095) == 4095)
            check_cancel(4096);
    }

    int state = 0;
    int length = 0;
    int best = 0;
    int best_end = alo;
    int best_state = 0;
    for (int i = alo; i < ahi; ++i) {
        const int c = a_[size_t(i)];
        // An element absent from b matches nothing and cannot index root_next_, so the walk
        // restarts at the root.
        if (c < 0) {
            state = 0;
            length = 0;
            continue;
        }
        // Follows suffix links to the longest suffix that c can extend; length drops to that
        // state's full length.
        while (state != 0 && next_state(state, c) == -1) {
            state = states_[size_t(state)].link;
            length = states_[size_t(state)].len;
        }
        const int next = next_state(state, c);
        if (next >= 0) {
            state = next;
            ++length;
        } else {
            state = 0;
            length = 0;
        }
        if (length > best) {
            best = length;
            best_end = i;
            best_state = state;
        }
        if (((i - alo) & 4095) == 4095)
            check_cancel(4096);
    }
    if (best == 0)
        return {alo, blo, 0};
    // Turns ends into starts. For a b range "xab" at blo 0 and a = "ab", best 2 ends at i 1 and
    // the state of "ab" has first end 2, giving {0, 1, 2}.
    return {best_end - best + 1, blo + states_[size_t(best_state)].first_end - best + 1, best};
}

const std::vector<MatchingBlock>& SequenceMatcher::matching_blocks() {
    // a and b never change after construction, so the blocks are computed once.
    if (blocks_ready_)
        return blocks_;
    const int la = size_a();
    const int lb = size_b();
    // A vector used as a stack replaces recursion; the order blocks are found in does not matter
    // because they are sorted afterwards.
    std::vector<std::tuple<int, int, int, int>> queue{{0, la, 0, lb}};
    std::vector<MatchingBlock> found;
    while (!queue.empty()) {
        const auto [alo, ahi, blo, bhi] = queue.back();
        queue.pop_back();
        const MatchingBlock m = find_longest_match(alo, ahi, blo, bhi);
        if (m.size) {
            found.push_back(m);
            // A side range is queued only when both of its sides are non-empty.
            if (alo < m.a && blo < m.b)
                queue.emplace_back(alo, m.a, blo, m.b);
            if (m.a + m.size < ahi && m.b + m.size < bhi)
                queue.emplace_back(m.a + m.size, ahi, m.b + m.size, bhi);
        }
    }
    std::sort(found.begin(), found.end(), [](const MatchingBlock& x, const MatchingBlock& y) {
        return std::tie(x.a, x.b, x.size) < std::tie(y.a, y.b, y.size);
    });
    // Join blocks that touch.
    blocks_.clear();
    // current starts as {0, 0, 0}, so a first block at (0, 0) just extends it; {0, 0, 2} and {2,
    // 2, 3} merge into {0, 0, 5}.
    MatchingBlock current;
    for (const MatchingBlock& m : found) {
        if (current.a + current.size == m.a && current.b + current.size == m.b) {
            current.size += m.size;
        } else {
            if (current.size)
                blocks_.push_back(current);
            current = m;
        }
    }
    if (current.size)
        blocks_.push_back(current);
    // The sentinel lets opcodes close a trailing gap with no special case for the end.
    blocks_.push_back({la, lb, 0});
    blocks_ready_ = true;
    return blocks_;
}

std::vector<Opcode> SequenceMatcher::opcodes() {
    std::vector<Opcode> out;
    int i = 0;
    int j = 0;
    for (const MatchingBlock& m : matching_blocks()) {
        // For a = "abc", b = "axc", the blocks {0,0,1}, {2,2,1} and {3,3,0} give equal 0-1,
        // replace 1-2/1-2 and equal 2-3; the zero-size sentinel adds no equal opcode.
        if (i < m.a && j < m.b)
            out.push_back({OpTag::Replace, i, m.a, j, m.b});
        else if (i < m.a)
            out.push_back({OpTag::Delete, i, m.a, j, m.b});
        else if (j < m.b)
            out.push_back({OpTag::Insert, i, m.a, j, m.b});
        i = m.a + m.size;
        j = m.b + m.size;
        if (m.size)
            out.push_back({OpTag::Equal, m.a, i, m.b, j});
    }
    return out;
}

double SequenceMatcher::ratio() {
    const int total = size_a() + size_b();
    if (total == 0)
        return 1.0;
    int matched = 0;
    for (const MatchingBlock& m : matching_blocks())
        matched += m.size;
    // "abcd" against "abxd" matches 3 of 8 elements in total, giving 0.75.
    return 2.0 * matched / total;
}

} // namespace tavindo
