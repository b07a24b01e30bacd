// The word finder of the patch removal against a plain scan of the same text: every PAT, INSERTED,
// REMOVED and PAGE in text order, a run of PATs in one line kept as its first PAT and its last.
#include "analysis/prep/PatchWords.h"

#include "support/SeededRounds.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Found = std::vector<std::pair<size_t, unsigned>>;

// Byte by byte: each word where it begins; a PAT after a PAT (or a run's last) with no CR between
// is the run's further PAT (kind 4), and only the last of those is kept.
Found PlainScan(const std::string &s) {
    Found out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned kind;
        if (s.compare(i, 3, "PAT") == 0)
            kind = 0;
        else if (s.compare(i, 8, "INSERTED") == 0)
            kind = 1;
        else if (s.compare(i, 7, "REMOVED") == 0)
            kind = 2;
        else if (s.compare(i, 4, "PAGE") == 0)
            kind = 3;
        else
            continue;
        if (kind == 0 && !out.empty() && (out.back().second == 0 || out.back().second == 4) &&
            s.find('\r', out.back().first) >= i) {
            if (out.back().second == 4)
                out.back().first = i;
            else
                out.emplace_back(i, 4);
            continue;
        }
        out.emplace_back(i, kind);
    }
    return out;
}

// The words found in blocks [from, to) one after the other, as the clean finds them while the
// byte pass writes.
Found InBlocks(const std::string &s, const std::vector<size_t> &cuts) {
    std::vector<logclean::PatchWord> words;
    size_t from = 0;
    for (const size_t to : cuts) {
        logclean::FindPatchWords(s, from, to, words);
        from = to;
    }
    logclean::FindPatchWords(s, from, s.size(), words);
    Found out;
    for (const logclean::PatchWord &w : words)
        out.emplace_back(size_t(w.at), unsigned(w.kind));
    return out;
}

}  // namespace

// Runs of PATs whose stretches between them are shorter and longer than the sixteen bytes looked
// at in one compare, with a CR at each distance before the next PAT, at the text's start (fewer
// than sixteen bytes before the PAT) and across the blocks the text is found in.
TEST(PatchWords, sameAsAPlainScan) {
    const std::vector<std::string> fragments = {"PAT", "PAT ", "PATPAT", "\r", "\r\n", "INSERTED", "REMOVED", "PAGE", "PA",
                                             "T", "x", std::string(12, 'y'), std::string(13, 'y'), std::string(16, 'y'),
                                             std::string(40, 'y'), "IN", "RE", "P"};
    std::mt19937 rng(20061221);
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        std::string s;
        for (int k = 0, n = int(rng() % (round % 10 == 0 ? 400 : 40)); k < n; ++k)
            s += fragments[rng() % fragments.size()];
        std::vector<size_t> cuts;
        for (size_t at = 0; !s.empty() && rng() % 3;) {
            at += 1 + rng() % (s.size() / 2 + 1);
            if (at >= s.size())
                break;
            cuts.push_back(at);
        }
        ASSERT_EQ(InBlocks(s, cuts), PlainScan(s)) << "round " << round << ": " << s;
    }
    // Lines of PATs a few bytes apart, and one CR at every distance before a PAT.
    for (size_t gap = 0; gap <= 20; ++gap)
        for (size_t cr = 0; cr <= gap; ++cr) {
            std::string between(gap, 'x');
            if (cr < gap)
                between[cr] = '\r';
            std::string s;
            for (int k = 0; k < 6; ++k)
                s += "PAT" + between;
            SCOPED_TRACE("gap " + std::to_string(gap) + ", CR at " + std::to_string(cr));
            EXPECT_EQ(InBlocks(s, {}), PlainScan(s));
            EXPECT_EQ(InBlocks(s, {5, 17}), PlainScan(s));
        }
    // A text that ends in "PA" or "P", in a buffer of exactly its bytes: no byte past its end is
    // read (the sanitizer build checks it), at every place against the sixteen-byte blocks.
    for (size_t size = 2; size <= 40; ++size)
        for (const std::string end : {"PA", "P", "IN", "RE"}) {
            if (end.size() > size)
                continue;
            const std::string text = std::string(size - end.size(), 'x') + end;
            const std::vector<char> exact(text.begin(), text.end());
            std::vector<logclean::PatchWord> words;
            logclean::FindPatchWords(std::string_view(exact.data(), exact.size()), 0, exact.size(), words);
            EXPECT_TRUE(words.empty()) << text;
        }
}
