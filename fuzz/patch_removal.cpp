// The LOG clean's patch removal: RemoveAllPatches must leave the same lines as RemovePatchOnce
// called until it finds nothing. The input goes through the byte pass first, as in the clean.
//
// Bytes 0x80 to 0x8F stand for the words of patch messages and their pieces (listed below), so
// that short inputs hold many messages, words glued or cut, and lines that join; every other byte
// is itself. The calls one by one are the slow side: an input whose calls would read more than
// kWorkLimit bytes in all is skipped, so no input takes much more than a second.
#include "analysis/prep/BytePass.h"
#include "analysis/prep/PatchRemoval.h"
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char *const kWords[16] = {"PAT",       "INSERTED",  "REMOVED",     "PATCH 0012 INSERTED", "PATCH 0012 REMOVED", "PATCH 77 INSERTED",
                                "\r\n",      "PA",        "TCH",         "INSER",               "TED",                "REMOV",
                                "ED",        "PATCH ",    "PATREMOVED",  "PATCH 0012 "};

constexpr qsizetype kTextLimit = 64 * 1024;
constexpr qint64 kWorkLimit = 16 * 1024 * 1024;

QByteArray Expand(const uint8_t *data, size_t size) {
    QByteArray out;
    for (size_t i = 0; i < size && out.size() < kTextLimit; ++i) {
        if (data[i] >= 0x80 && data[i] <= 0x8F)
            out += kWords[data[i] - 0x80];
        else
            out += char(data[i]);
    }
    return out;
}

logclean::Lines Cleaned(const QByteArray &raw) {
    logclean::BytePass pass(raw.size());
    pass.feed(raw);
    return pass.finish();
}

void Report(const char *what, const QByteArray &once, const QByteArray &all) {
    std::fprintf(stderr, "patch_removal: %s\n-- calls one by one (%lld bytes):\n%.2000s\n-- RemoveAllPatches (%lld bytes):\n%.2000s\n",
                 what, static_cast<long long>(once.size()), once.constData(), static_cast<long long>(all.size()), all.constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray raw = Expand(data, size);

    logclean::Lines once = Cleaned(raw);
    qint64 work = 0;
    bool found = true;
    while (found) {
        work += once.joinedSize();
        if (work > kWorkLimit)
            return 0;
        found = logclean::RemovePatchOnce(once);
    }

    logclean::Lines all = Cleaned(raw);
    logclean::RemoveAllPatches(all, [] {});
    const QByteArray expected = once.join();
    const QByteArray got = all.join();
    if (got != expected)
        Report("the results differ", expected, got);
    return 0;
}
