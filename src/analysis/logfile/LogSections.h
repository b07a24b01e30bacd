// Positioning in a LOG file: every reader of a LOG file first moves an open file past one or more
// recognisable lines (an overlay command such as LD 22, a prompt answer such as REQ ISS, or a
// section marker line "***ISMEXTRACT##<tag>***") and then reads the lines that follow.
//
//   vb::TextReader file(workFile);
//   if (modTools::GotoSection(file, {analysis::MarkerLine(analysis::SectionTag::Cnt)}))
//       ... file.readLine() is the first line of the CNT section ...
//
// (A reader of a prepared file that has its analysis::SectionIndex opens the section from it.)
//
// Patterns: a plain text, or a pair "A|B" (A is the text before the first "|", B the rest) that
// matches a line holding both parts. Every line read is upper-cased before it is compared; the
// patterns are compared as given, except by GotoSectionUntil, which upper-cases them too.
// The positioning operations consume the caller's file from its current position and never
// raise: every failure, reading past the end included, is the result false.
//
// Also here: the insertion of a line into a text file at a byte position (the marker lines of the
// commenting), and three one-character classifiers for the parsers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

namespace vb {
class TextReader;
}

namespace modTools {

// Moves the file past the patterns, in order, each matched on a later line than the one before
// (plain P: the upper-cased line contains P; A|B: it contains A and B, in any order). True when
// every pattern matched and at least one line follows the last match: the next read returns the
// line after it. A match on the file's last line is a miss.
bool GotoSection(vb::TextReader &file, const QStringList &patterns);

// As GotoSection with the patterns and the stop text upper-cased, but a line that contains the
// stop text ends the search for the current pattern without a match (the search for the next
// pattern goes on from the line after it). The result reflects how the search for the last
// pattern ended. Callers pass "***ISMEXTRACT" so a key word is looked for only inside a section.
bool GotoSectionUntil(vb::TextReader &file, const QString &stopText, const QStringList &patterns);

// True when at least one entry occurs in the section that begins after the first line holding
// the marker and ends before the next line holding the stop text (or at the end of the file).
// Each entry is searched from the marker on. Opens and closes the file itself; false when the
// file cannot be read or the marker is missing.
bool FileHasSections(const QString &path, const QString &sectionMarker, const QString &stopText,
                     const QStringList &entries);

// FileHasSections' search for one entry on a file positioned on a section's first line: true
// when a line matches the entry before any line holds the stop text and before the end of the
// file (a match on the file's last line counts). Never raises: a failure is false.
bool SectionHasEntry(vb::TextReader &file, const QString &stopText, const QString &entry);

// As GotoSection with the stricter match of command lines: plain P: the trimmed upper-cased line
// has P's length and holds P (the trimmed line is P); A|B: the line holds A and B, and the text
// from the first A to the line's end, trimmed and without any blank or ":", is Len(A) + Len(B)
// characters long (so "LD|2" takes ">LD 2" and "LD: 2" but not "LD 22"). After true the read
// position is the first byte of the line after the matched one, for InsertLineAt.
bool SkipToMarkers(vb::TextReader &file, const QStringList &patterns);

// Rewrites the text file so that newLine stands directly before the first line whose following
// line starts at or after the 1-based byte position: for a position inside the file, the line
// that holds the byte just before it; beyond the last line's start, the last line. Every line of
// the result ends with CR LF. An empty file stays empty (and the result is true). Position 0 of
// a non-empty file, or any failure, gives false and leaves the file as it was.
bool InsertLineAt(const QString &path, qint64 position, const QString &newLine);

// The line's bytes upper-cased through the code page, as the positioning operations compare them
// (a section index matches marker lines with this rule too).
QByteArray UpperCaseBytes(QByteArrayView line);

// A decimal digit or a letter A to Z in either case.
bool IsAlphaNum(QChar c);
// IsAlphaNum, "-" or a blank.
bool IsWordChar(QChar c);
// The character's code-page byte is 8, 9, 10, 13 or 32 to 127 (backspace, TAB, LF, CR and the
// printable ASCII range): the bytes the LOG cleaning keeps.
bool IsPrintableChar(QChar c);
bool IsPrintableByte(unsigned char byte);

}  // namespace modTools
