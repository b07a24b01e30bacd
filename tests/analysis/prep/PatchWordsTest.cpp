// The word finder of the patch removal against a plain scan of the same text: every PAT, INSERTED,
// REMOVED and PAGE in text order, a run of PATs in one line kept as its first PAT and its last; and
// the direct walk's look at the pieces that may form a word, against the plain rule.
#include "analysis/prep/PatchWords.h"
#include "analysis/prep/PatchSweep.h"

#include "support/SeededRounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Found = std::vector<std::pair<size_t, unsigned>>;

// Byte by byte: each word where it begins; a PAT after a PAT (or a run's last) with no CR between
// is the run's further PAT, and only the last of those is kept: kind 4 when it is the run's
// second, 5 when PATs between it and the first are left out.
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
        if (kind == 0 && !out.empty() && (out.back().second == 0 || out.back().second >= 4) &&
            s.find('\r', out.back().first) >= i) {
            if (out.back().second >= 4)
                out.back() = {i, 5};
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
    logclean::PatchWords words;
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
// than sixteen bytes before the PAT) and across the blocks the text is found in; words and words
// cut short at every place of the sixty-four looked at in one window.
TEST(PatchWords, sameAsAPlainScan) {
    const std::vector<std::string> fragments = {"PAT", "PAT ", "PATPAT", "\r", "\r\n", "INSERTED", "REMOVED", "PAGE", "PA",
                                             "T", "x", std::string(12, 'y'), std::string(13, 'y'), std::string(16, 'y'),
                                             std::string(40, 'y'), "IN", "RE", "P",
                                             // a word's first bytes but its last: no word
                                             "INSERTE", "REMOVE", "PAG", "INSERTEDREMOVEDPAT"};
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
    // A text that ends in "PA" or "P", or in a whole word, in a buffer of exactly its bytes: no
    // byte past its end is read (the sanitizer build checks it), and a word that ends the text is
    // found, at every place against the sixteen-byte blocks and the sixty-four-byte windows.
    for (size_t size = 2; size <= 160; ++size)
        for (const std::string end : {"PA", "P", "IN", "RE", "REMOVE", "INSERTE", "PAT", "PAGE", "REMOVED", "INSERTED"}) {
            if (end.size() > size)
                continue;
            const std::string text = std::string(size - end.size(), 'x') + end;
            const std::vector<char> exact(text.begin(), text.end());
            logclean::PatchWords words;
            logclean::FindPatchWords(std::string_view(exact.data(), exact.size()), 0, exact.size(), words);
            Found found;
            for (const logclean::PatchWord &w : words)
                found.emplace_back(size_t(w.at), unsigned(w.kind));
            EXPECT_EQ(found, PlainScan(text)) << text;
        }
}

namespace {

// The plain rule: the piece ends with a start of a word (its first k bytes, 1 <= k < its length),
// or begins with an end of one (its bytes from k on); or, looked at over two bytes only, ends with
// a start's last two bytes (or its only one), or begins with an end's first two.
bool EndsWithStart(std::string_view piece, bool twoBytes) {
    for (const std::string_view word : logclean::kPatchWords)
        for (size_t k = 1; k < word.size(); ++k) {
            const size_t n = twoBytes ? std::min<size_t>(k, 2) : k;
            if (piece.size() >= n && piece.substr(piece.size() - n) == word.substr(k - n, n))
                return true;
        }
    return false;
}
bool BeginsWithEnd(std::string_view piece, bool twoBytes) {
    for (const std::string_view word : logclean::kPatchWords)
        for (size_t k = 1; k < word.size(); ++k) {
            const size_t n = twoBytes ? std::min<size_t>(word.size() - k, 2) : word.size() - k;
            if (piece.size() >= n && piece.substr(0, n) == word.substr(k, n))
                return true;
        }
    return false;
}

}  // namespace

// A text of many times the room the finder takes at a time, dense with words, found in one call
// and in blocks of a few kilobytes: shifted a byte at a time, so that the words, runs of PATs and
// line ends stand at every place against the stretches it takes in turn.
TEST(PatchWords, longTextsInOneGoAsAPlainScan) {
    const std::vector<std::string> fragments = {"PAT", "PAT ", "PATPAT", "\r\n", "INSERTED", "REMOVED", "PAGE", "PA",
                                                "x", std::string(13, 'y'), "INSERTE", "REMOVE"};
    std::mt19937 rng(20261218);
    std::string body;
    while (body.size() < 200 * 1000)
        body += fragments[rng() % fragments.size()];
    for (size_t shift = 0; shift < 72; ++shift) {
        const std::string s = std::string(shift, 'x') + body;
        SCOPED_TRACE("shift " + std::to_string(shift));
        const Found plain = PlainScan(s);
        ASSERT_EQ(InBlocks(s, {}), plain);
        ASSERT_EQ(InBlocks(s, {4099 + shift, 70001, 70002, 150000}), plain);
    }
}

// The walk passes over a piece that can form no word by its last two bytes and its first two.
// That look must never miss a piece that ends with a word's start or begins with its end (else
// a word formed where two pieces meet goes unseen), and on one byte it is exact: every piece of
// one and two bytes, and random longer pieces of the words' letters and others.
TEST(PatchWords, piecesThatMayFormAWordAsThePlainRule) {
    const logclean::PatchWordEnds &e = logclean::kPatchWordEnds;
    auto check = [&](std::string_view piece) {
        EXPECT_EQ(e.mayEndWithStart(piece), EndsWithStart(piece, true)) << piece;
        EXPECT_EQ(e.mayBeginWithEnd(piece), BeginsWithEnd(piece, true)) << piece;
        EXPECT_TRUE(!EndsWithStart(piece, false) || e.mayEndWithStart(piece)) << piece;
        EXPECT_TRUE(!BeginsWithEnd(piece, false) || e.mayBeginWithEnd(piece)) << piece;
        if (piece.size() == 1) {
            EXPECT_EQ(e.mayEndWithStart(piece), EndsWithStart(piece, false)) << piece;
            EXPECT_EQ(e.mayBeginWithEnd(piece), BeginsWithEnd(piece, false)) << piece;
        }
    };
    for (int a = 0; a < 256; ++a) {
        const char one[1] = {char(a)};
        check(std::string_view(one, 1));
        for (int b = 0; b < 256; ++b) {
            const char two[2] = {char(a), char(b)};
            check(std::string_view(two, 2));
        }
        if (::testing::Test::HasFailure())
            return;
    }
    const std::string letters = "PATINSERDMOVG x0";
    std::mt19937 rng(20061222);
    for (int round = 0; round < testsupport::SeededRounds(20000, 2000); ++round) {
        std::string piece(size_t(3 + rng() % 8), ' ');
        for (char &c : piece)
            c = letters[rng() % letters.size()];
        check(piece);
        if (::testing::Test::HasFailure())
            return;
    }
}
