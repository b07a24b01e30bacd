// Commenting of a cleaned LOG file: for each kind of printout the program reads, the overlay
// command line that starts it is found and a section marker line is put directly in front of it,
//
//   ***ISMEXTRACT##<TAG>***      before the command line of the printout (REQ ISS, TYPE CFN, ...)
//   ***ISMEXTRACT##              the end marker, before the file's last line
//
// From then on every reader positions itself on a marker (modTools::GotoSection) instead of
// parsing the terminal dialogue, and reads up to the next line holding "***ISMEXTRACT".
//
// Each tag's command lines are searched from the top of the file (so a printout captured twice is
// marked at its first complete occurrence), but the searches share the overlay lines they start
// from and all markers are written in one rewrite, so commenting is linear in the file's size.
// The result replaces the file only when it is complete: a failed commenting leaves the cleaned
// working copy as it was.
#pragma once

#include "analysis/logfile/SectionTags.h"

#include <QString>

#include <vector>

class LoadContext;

namespace modLOGManip {

// What the commenting found besides the markers.
struct CommentResult {
    // No line is exactly CEQU but the CFN printout holds MPED: the CEQU marker stands before the
    // MPED line. The validation and the census readers read the CEQU section accordingly; the
    // load driver keeps it for them (it only ever sets its flag, the load's reset clears it).
    bool mpedFound = false;
};

// Inserts the section markers into the cleaned LOG file at the path (the FBP route's working
// copy). systemType is the system type name: one that holds "34" (a small system) gets the
// markers CINV, IDC2, IDC3, CAB and LUC, any other IDCS and PERS. When no line is exactly CEQU
// but the CFN printout holds MPED, the CEQU marker goes before the MPED line and the result says
// so. The context's progress goes from 0 towards 26, one step per marker. The cancel is checked
// before each marker and before the file is written: a requested cancel ends the commenting with
// the silent ComponentError 1 and the file as it was. A command line that is missing is
// ComponentError 201 with its text, for instance "LD 22 ; REQ ISS missing: unable to comment LOG
// file"; any other failure is ComponentError 201 with the failure's description. The markers SUP
// and XPE (and CEQU without an MPED line) never fail: their marker goes before the file's last
// line, where the validation finds an empty section. The file is replaced whole through a
// temporary file, without a flush to the disk. `content`, when given, is the file's content as the
// caller already holds it (what the clean gave back): the file is then not read again.
CommentResult CommentLogFile(const QString &path, const QString &systemType, LoadContext &context,
                             const QByteArray *content = nullptr);

// The same commenting of the text in memory (the clean's result for the working copy at the path):
// the text becomes the commented content, laid out in its own buffer, and the file is replaced by
// it in one write, as above. Same progress, cancel points and errors; after a failure the file is
// as it was, and so is the text unless the failure was the write itself.
CommentResult CommentLogText(const QString &path, QByteArray &text, const QString &systemType, LoadContext &context);

// The tags of the markers the commenting writes for a small or another system, in the order it
// inserts them (the end marker, which has no tag, is not listed).
std::vector<analysis::SectionTag> CommentedTags(bool smallSystem);

}  // namespace modLOGManip
