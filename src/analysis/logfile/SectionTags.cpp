// The section tags and the marker texts built from them.
#include "analysis/logfile/SectionTags.h"

namespace analysis {
namespace {

// ORDER SECTIONTAG
constexpr std::array<const char *, kSectionTagCount> kTexts{
    "DATE", "ISS",  "TID",  "SLT",  "PKG", "CFN",     "CEQU",     "CINV", "SUP",  "XPE",  "IDC1", "IDC2", "IDC3",
    "CAB",  "IDCS", "PERS", "CNT",  "LUC", "LUVU500", "LUVU2000", "ATT",  "6730", "7730", "PWR",  "LST",  "END",
};

// Every marker text is put together from these three.
QString Stop() { return QStringLiteral("***ISMEXTRACT"); }
QString Hashes() { return QStringLiteral("##"); }
QString Stars() { return QStringLiteral("***"); }

}  // namespace

const std::array<SectionTag, kSectionTagCount> &AllSectionTags() {
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const std::array<SectionTag, kSectionTagCount> tags = [] {
        std::array<SectionTag, kSectionTagCount> all{};
        // The cast needs enumerators numbered from 0 without gaps; the same numbers index kTexts.
        for (int i = 0; i < kSectionTagCount; ++i)
            all[size_t(i)] = static_cast<SectionTag>(i);
        return all;
    }();
    return tags;
}

QString TagText(SectionTag tag) {
    // A value outside the enumeration makes at() throw std::out_of_range.
    return QString::fromLatin1(kTexts.at(size_t(tag)));
}

std::optional<SectionTag> TagFromText(QStringView text) {
    // The comparison is case-sensitive and untrimmed: "CNT" gives Cnt, while "cnt", "CNT " and an
    // empty text give none.
    for (SectionTag tag : AllSectionTags())
        if (text == QLatin1String(kTexts[size_t(tag)]))
            return tag;
    return std::nullopt;
}

QString MarkerLine(SectionTag tag) {
    return OpenMarker(tag) + Stars();
}

QString OpenMarker(SectionTag tag) {
    // Each marker is built on the end marker's text, so a containment search for "***ISMEXTRACT##"
    // also matches section markers such as "***ISMEXTRACT##CNT***".
    return EndMarkerLine() + TagText(tag);
}

QString EndMarkerLine() {
    return Stop() + Hashes();
}

QString SectionStopText() {
    return Stop();
}

}  // namespace analysis
