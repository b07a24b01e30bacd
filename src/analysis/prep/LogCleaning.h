// Cleaning of a LOG file: a raw capture of a terminal dialogue with the PBX holds stray control
// bytes, bytes with the eighth bit set, lone CRs or LFs, TABs, page headers of long printouts and
// system messages printed into the middle of a printout (timer, diagnostic, I/O, BUG and patch
// messages, idle-display lines). Before the marker lines can be inserted and the file read, the
// working copy is cleaned in place by one byte pass and a series of line passes:
//
//   byte pass    line ends repaired to CR LF, TAB -> three blanks, high bytes folded, controls dropped
//   page         "PAGE nnn" header lines dropped
//   patch        patch messages removed (RemovePatchInfo, repeated until none is left)
//   timer        TIM/DTC/IOD/BSD messages dropped, the two halves of the split line joined
//   BUG          BUG messages reduced to the text after their hexadecimal words
//   blank        blank lines dropped
//   idle         IDLE_SET_DISPLAY lines dropped
//   stars        every "***" becomes "****"
//   set type     a line holding "TYPE 2000 DES " joined with the line after it
//
// The passes run on the file's content in memory and the result replaces the file only at the
// end, through a temporary file beside it: a cancelled or failed clean leaves the file byte for
// byte as it was. The working copy's new content is not flushed to the disk (every load makes
// the copy again); the pre-extraction files' is.
#pragma once

#include "analysis/prep/BytePass.h"
#include "analysis/prep/LinePasses.h"
#include "analysis/prep/PatchRemoval.h"

#include <QByteArray>
#include <QString>

class LoadContext;

namespace modLOGManip {

// Cleans the LOG file at the path in place (the FBP route's working copy). The release major is
// not used. While the byte pass runs the context's status reads "Cleaning LOG file", its progress
// goes from 0 to the file's size (maximum: size + 1) and its ESC hint is shown; the message loop
// gets turns, and when the context's cancel has been requested the clean stops with the silent
// ComponentError 1. Any other failure is ComponentError 200 with the failure's description (for
// example "Input past end of file" for a file that has no line left to clean, or "File not found: ...").
// Gives the file's new content, so that the step after it need not read the file again.
QByteArray CleanLogFile(const QString &path, int releaseMajor, LoadContext &context);

// The same clean of the file's content already in memory (the working copy as the load read it):
// the same status, progress, cancel points and errors, the same cleaned text given back; the file
// is neither read nor written (the commenting writes the working copy once, with its markers).
QByteArray CleanLogText(QByteArray raw, int releaseMajor, LoadContext &context);

// One pass of patch-message removal. Finds the last text of each kind, from "PAT" to the end of
// "INSERTED" or of "REMOVED", removes every occurrence of it and joins what is left of such a
// line to the line before (an empty line stands in its place). False when the file holds no
// patch message (it is then not rewritten). Callers repeat it, giving the message loop a turn
// between calls, until it returns false. Failures: ComponentError 295 "An error occured while
// removing Patch information from the LOG file", CR, the failure's description.
bool RemovePatchInfo(const QString &path);

// The light clean of a pre-extraction capture: page header lines and blank lines dropped, in
// place. Failures: ComponentError 200 with the failure's description.
void CleanPreExtractionFile(const QString &path);

}  // namespace modLOGManip

// The passes' building blocks on text in memory, for the cleaning itself, its tests and its
// benchmark, are declared in BytePass.h, LinePasses.h and PatchRemoval.h.
