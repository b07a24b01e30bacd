// Whether the prepared LOG file lists a package: the question the voice-mail ports and the CLASS
// sets of a load ask of the LD 22 TYPE PKG printout. It reads the working copy from its top to the
// PKG marker line and on to the next marker: by its path, or from the bytes of the load's index.
#pragma once

#include <QString>

namespace analysis {
class SectionIndex;
}

namespace ModNonFBP {

// True when a line of the PKG section after its first one (the command line) holds both the
// number and the mnemonic, upper-cased ("MNCE   364" for "364" and "MNCE"); false when none does
// before the next marker or the end of the file. A missing marker is error 303
// (comperr::kPackageInLog) "***ISMEXTRACT##PKG*** not found - unable to seek for MNCE in list of
// Features", whatever package is asked for; every other failure (a file that cannot be read) is
// 303 with its own text. The file is closed on every path. With the load's section index the file
// is read from the bytes the index holds.
bool IsPackageInLog(const QString &path, const QString &number, const QString &mnemonic,
                    const analysis::SectionIndex *index = nullptr);

}  // namespace ModNonFBP
