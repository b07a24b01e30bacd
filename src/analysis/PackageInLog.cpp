// The package search in the PKG section of a prepared LOG file.
#include "analysis/PackageInLog.h"

#include "analysis/SectionReader.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/TextFile.h"

namespace ModNonFBP {

bool IsPackageInLog(const QString &path, const QString &number, const QString &mnemonic,
                    const analysis::SectionIndex *index) {
    using platform::comperr::kPackageInLog;
    return analysis::Reading(kPackageInLog, [&] {
        vb::TextReader file = analysis::OpenPrepared(path, index);
        const QString marker = analysis::MarkerLine(analysis::SectionTag::Pkg);
        // The search leaves the file just past the marker line, which is why the next read takes
        // the command line and not a package.
        if (!modTools::GotoSection(file, {marker}))
            throw platform::ComponentError(
                kPackageInLog, marker + QStringLiteral(" not found - unable to seek for MNCE in list of Features"));
        file.readLine();  // the command line, "TYPE PKG"
        while (!file.atEnd()) {
            const QString line = vb::UCase(file.readLine());
            // Tested before the match, so the marker that closes the section ends the search and
            // no line of a later printout can answer for this one.
            if (analysis::SectionReader::EndsSection(line))
                return false;
            // Both tests are for substrings anywhere in the line. Only the line was upper-cased,
            // so a mnemonic passed in lower case finds nothing.
            if (line.contains(number) && line.contains(mnemonic))
                return true;
        }
        return false;
    });
}

}  // namespace ModNonFBP
