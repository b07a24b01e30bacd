// The extraction date of a LOG file's header.
#include "analysis/LogHeaderDate.h"

#include "platform/vb/CodePage.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

namespace ModNonFBP {
namespace {

// The banner's beginning and the reference field, as the upper-cased line holds them.
constexpr QStringView kBanner = u"~~~~~~~~~TRELVANE";
constexpr QStringView kReference = u"REF: ";
constexpr int kReferenceLength = 14;  // ddmmyyyyHHMMSS

// "dd/mm/yyyy HH:MM:SS" of the header line, or the empty text for any other form.
QString DateOfHeader(QStringView line) {
    const int at = vb::InStr(line, kReference);
    if (at == 0)
        return {};
    const QString ref = vb::Mid(line, at + static_cast<int>(kReference.size()));
    if (ref.size() != kReferenceLength)
        return {};
    return ref.mid(0, 2) + u'/' + ref.mid(2, 2) + u'/' + ref.mid(4, 4) + u' ' + ref.mid(8, 2) + u':' + ref.mid(10, 2) +
           u':' + ref.mid(12, 2);
}

}  // namespace

QString ReadLogHeaderDate(vb::TextReader &file) {
    try {
        while (!file.atEnd()) {
            const QString line = vb::UCase(vb::Trim(file.readLine()));
            if (line.contains(kBanner))
                return DateOfHeader(line);
        }
    } catch (...) {
        // Nothing is raised: the caller falls back on the current date.
    }
    return {};
}

QString ReadLogHeaderDate(const QString &path) {
    try {
        vb::TextReader file(path);
        return ReadLogHeaderDate(file);
    } catch (...) {
        return {};
    }
}

}  // namespace ModNonFBP
