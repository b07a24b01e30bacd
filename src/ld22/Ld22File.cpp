// The LD22 file.
#include "ld22/Ld22File.h"

#include "platform/Errors.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>

namespace ld22 {

namespace {

// Written out in full because WriteFileWhole opens the file without text mode, so no line ending
// is translated on the way to disk.
const QString kCrLf = QStringLiteral("\r\n");

// The three values are all plain strings in the order left, used, total; a swapped pair would
// compile and put the numbers under the wrong labels.
QString LimitLine(const QString &label, const QString &left, const QString &used, const QString &total) {
    return label + QStringLiteral(" AVAIL: ") + CapacityText(left) + QStringLiteral("    USED: ") + CapacityText(used) +
           QStringLiteral("    TOT: ") + CapacityText(total) + kCrLf;
}

}  // namespace

// The "34" test comes before the release is looked at, so such a system gets N/A on any release.
// Otherwise 22 gives Floppy Disk, 24 gives CD ROM, and 23 falls through to the empty text.
QString MediaTypeOf(const LoadState &state) {
    if (!state.region.gbSiteUkBt)
        return QString();
    if (state.identity.gsSysType.contains(u"34"))
        return QStringLiteral("N/A");
    const double major = vb::Val(state.identity.gsReleaseMajor);
    if (major < 23)
        return QStringLiteral("Floppy Disk");
    if (major > 23)
        return QStringLiteral("CD ROM");
    return QString();
}

// Holds in exactly the U.K. - BT case where MediaTypeOf returns an empty text. The two must be
// changed together, or a system would be asked needlessly or lose its media line.
bool AsksMediaType(const LoadState &state) {
    return state.region.gbSiteUkBt && !state.identity.gsSysType.contains(u"34") && vb::Val(state.identity.gsReleaseMajor) == 23;
}

// The " +" is looked for in the untrimmed text but the cut is made on the trimmed one, so "22.46 +
// " with a trailing blank still gives "22.46".
QString ReleaseLineText(const QString &releaseIssue) {
    QString text = vb::Trim(releaseIssue);
    if (releaseIssue.contains(QStringLiteral(" +")))
        text.chop(2);
    return text;
}

QString CapacityText(const QString &value) { return vb::Format(QStringView(value), u"00000"); }

// Builds the whole text in memory before anything touches the disk, so a throw here cannot harm an
// existing file.
QByteArray Ld22FileBytes(const PackageGrid &grid, const LoadState &state, const QString &customer, const QDate &today,
                         const QString &media, int32_t &sum) {
    const QStringList &mnemonics = state.ld22.gaFeatureMne;
    QString text;
    int32_t total = 0;
    for (int column = 0; column < grid.cols(); ++column) {
        for (int row = 0; row < grid.rows(); ++row) {
            // Cells are numbered down each column, so with the column loop outside n simply counts
            // up and the lines come out ascending. With 20 rows, column 1 and row 3 give 23.
            const int n = grid.rows() * column + row;
            if (!grid.isMarked(n))
                continue;
            if (n >= mnemonics.size())
                throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
            // Trimmed before the cut, so leading blanks do not use up the five characters.
            text += vb::Trim(mnemonics.at(n)).left(5).leftJustified(5) + QStringLiteral("  ") + QString::number(n) + kCrLf;
            total += n;
        }
    }
    const SiteIdentity &id = state.identity;
    const Ld22State &l = state.ld22;
    const bool ukBt = state.region.gbSiteUkBt;
    // The generic "21" becomes "2111".
    const QString generic = !id.gsGeneric.isEmpty() && vb::IsNumeric(id.gsGeneric) ? id.gsGeneric + QStringLiteral("11")
                                                                                   : QStringLiteral("0000");
    text += QStringLiteral("ZZZZZ") + QString::number(total) + kCrLf;
    text += QStringLiteral("RELEASE ") + ReleaseLineText(id.gsReleaseIssue) + kCrLf;
    text += QStringLiteral("VERSION ") + generic + kCrLf;
    text += QStringLiteral("SITE ") + id.gsSiteID + kCrLf;
    text += (ukBt ? QStringLiteral("CLIENT  BT-") : QStringLiteral("CLIENT    -")) + kCrLf;
    text += QStringLiteral("MODEL ") + id.gsSysType + kCrLf;
    text += QStringLiteral("Date Of Listing ") + today.toString(QStringLiteral("yyyyMMdd")) + kCrLf;
    text += vb::Trim(customer) + kCrLf;
    text += LimitLine(QStringLiteral("TNS"), l.gsTnsLeft, l.gsTnsUsed, l.gsTnsTotal);
    text += LimitLine(QStringLiteral("ACD AGENTS"), l.gsAgntLeft, l.gsAgntUsed, l.gsAgntTotal);
    if (ukBt) {
        text += LimitLine(QStringLiteral("RAN CON"), l.gsRanConLeft, l.gsRanConUsed, l.gsRanConTotal);
        text += LimitLine(QStringLiteral("MUS CON"), l.gsMusConLeft, l.gsMusConUsed, l.gsMusConTotal);
        // Inside the U.K. - BT branch, so a media text passed for another region is not written.
        if (!media.isEmpty())
            text += QStringLiteral("Media Type: ") + media + kCrLf;
    }
    // Handed over only after the loop, so a throw in it leaves the caller's value alone.
    sum = total;
    return vb::ToAnsi(text);
}

void WriteFileWhole(const QString &path, const QByteArray &bytes) {
    // Unbuffered, so that a short write (a full disk) shows in write()'s result rather than
    // passing unnoticed at the commit.
    QSaveFile file(path);
    // Cleared first so that a failure which sets no errno is not reported with the cause of some
    // earlier call.
    errno = 0;
    // Each step runs only when the one before succeeded, and the target is not replaced until
    // commit, so a failed open or a short write never reaches it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Taken before cancelWriting, whose own system calls could overwrite errno.
        const int osError = errno;
        file.cancelWriting();
        platform::RaiseWriteFault(platform::vberr::kPathFileAccessError, path, osError);
    }
}

}  // namespace ld22
