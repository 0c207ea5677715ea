#pragma once
// Longest-matching-block sequence matching (Ratcliff-Obershelp) without any junk heuristic: the same matching
// blocks and edit script as Python's difflib.SequenceMatcher(None, a, b, autojunk=False).
// The work is quadratic in the worst case (scattered edits); a cancel check lets a caller give up early.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace tavindo {

struct MatchingBlock {
    int a = 0;    // start in the first sequence
    int b = 0;    // start in the second sequence
    int size = 0; // number of equal elements
    bool operator==(const MatchingBlock& o) const { return a == o.a && b == o.b && size == o.size; }
};

enum class OpTag { Equal, Replace, Delete, Insert };

// "equal", "replace", "delete", "insert".
const char* op_tag_name(OpTag tag);

// a[a1:a2] relates to b[b1:b2] as `tag` says.
struct Opcode {
    OpTag tag = OpTag::Equal;
    int a1 = 0;
    int a2 = 0;
    int b1 = 0;
    int b2 = 0;
    bool operator==(const Opcode& o) const {
        return tag == o.tag && a1 == o.a1 && a2 == o.a2 && b1 == o.b1 && b2 == o.b2;
    }
};

// Thrown out of the matcher when its cancel check says so.
class MatchCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "sequence matching cancelled"; }
};

class SequenceMatcher {
public:
    using Element = std::uint32_t;

    // Equal elements are equal values.
    SequenceMatcher(std::vector<Element> a, std::vector<Element> b);
    // Character by character (Unicode code points).
    static SequenceMatcher from_code_points(const QString& a, const QString& b);
    // Token by token (equal tokens are equal strings).
    static SequenceMatcher from_tokens(const QStringList& a, const QStringList& b);

    // Called now and then during matching; returning true makes the matcher throw MatchCancelled.
    void set_cancel_check(std::function<bool()> check) { cancelled_ = std::move(check); }

    // Ranges of at most this many cells (length in a times length in b) are searched with difflib's table of
    // match lengths; larger ones with a suffix automaton of b's range, which finds the same block in linear
    // time. 0 means always the automaton, a huge value always the table.
    void set_table_limit(std::int64_t cells) { table_limit_ = cells; }

    int size_a() const { return int(a_.size()); }
    int size_b() const { return int(b_.size()); }

    // The longest equal block inside a[alo:ahi] and b[blo:bhi]; among equally long ones the one that starts
    // earliest in a, then earliest in b. Size 0 when there is none.
    MatchingBlock find_longest_match(int alo, int ahi, int blo, int bhi);
    // Non-adjacent matching blocks in increasing order, ending with the sentinel {size_a, size_b, 0}.
    const std::vector<MatchingBlock>& matching_blocks();
    // The edit script that turns a into b.
    std::vector<Opcode> opcodes();
    // 2 * matched / (size_a + size_b), 1 when both are empty.
    double ratio();

private:
    void check_cancel(std::int64_t work);
    MatchingBlock longest_by_table(int alo, int ahi, int blo, int bhi);
    MatchingBlock longest_by_automaton(int alo, int ahi, int blo, int bhi);

    std::vector<int> a_; // element ids; -1 for elements that never occur in b
    std::vector<int> b_;
    std::vector<int> b2j_start_; // for id x: positions of x in b are b2j_pos_[b2j_start_[x] .. b2j_start_[x+1])
    std::vector<int> b2j_pos_;
    // Lengths of the matches ending at each position of b, for the previous and the current row, with the row
    // each entry belongs to (entries of other rows count as absent).
    std::vector<int> len_prev_, len_cur_;
    std::vector<std::uint64_t> row_prev_, row_cur_;
    std::uint64_t row_ = 0;
    std::vector<MatchingBlock> blocks_;
    bool blocks_ready_ = false;
    std::function<bool()> cancelled_;
    std::int64_t work_since_check_ = 0;
    std::int64_t table_limit_ = 1 << 16;
    int distinct_ = 0; // number of different elements of b

    // Suffix automaton of one range of b (rebuilt for every large range).
    struct State {
        int len;
        int link;
        int first_end; // smallest end position (relative to the range) of the strings of this state
        int edges;     // first outgoing edge, -1 for none (the root uses root_next_)
    };
    struct Edge {
        int symbol;
        int target;
        int next;
    };
    int next_state(int state, int symbol) const;
    void set_next_state(int state, int symbol, int target);
    std::vector<State> states_;
    std::vector<Edge> edges_;
    std::vector<int> root_next_;
};

} // namespace tavindo
