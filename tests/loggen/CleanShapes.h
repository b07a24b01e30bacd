// Captures of given sizes in the shapes that are hard for the LOG cleaning, next to the normal
// capture they are measured against: many distinct patch messages in one line, a capture whose
// line ends are lost, long lines, CR bytes only, line ends with the parity bit, BUG lines, PATH
// words among the messages of a line, a line of PAT words that begin no message, one message a
// line, a line of messages whose lines follow it, PAT words 100 bytes apart before lines of
// messages, the same ten messages again and again, a line of PAT words alone, lines of messages
// of both kinds, messages with data before and after them, line ends of a CR alone with a message
// on every line, messages with nothing between them, messages that a removal or a join makes,
// long lines of messages, a PATH word before each line's message, a line of INSERTED messages
// whose lines follow it, texts of several PATs, and lines whose INSERTEDs end the same way and
// lose one a call what stands before their last PAT (stalespans), and a first line of many words
// that the lines after it join one a call, a word forming at each join (joinsfirst), lines that
// join the line before one a call, a PAT far behind what they left (joinedpat), and a line of
// REMOVED words before its INSERTED messages (wordsbefore); messages put into a printout's lines
// with CR LF, CR only, LF only or mixed and lost line ends (mixedlines, mixedcr, mixedlf,
// mixedends); REMOVED words with no PAT before them (barewords, insertedwords); and runs of PATs
// before the messages (patsbefore, hundredpats, longerpats); a line of messages glued together,
// PATREMOVED again and again with PATCH 77 INSERTED among them, before a capture (gluedline).
#pragma once

#include <QByteArray>
#include <QStringList>

namespace loggen {

// The shapes, the normal capture first.
QStringList CleanShapeNames();
// What a shape is: patch messages as a PBX prints them (the clean must stay linear there), or a
// text made for the patch removal's hard cases (exact and bounded there, but maybe slower).
enum class CleanShapeKind { Pbx, Other };
CleanShapeKind KindOfCleanShape(const QString &name);
// About `bytes` bytes of the named shape (empty for an unknown name).
QByteArray CleanShape(const QString &name, qint64 bytes);
// One line of distinct patch messages, about `bytes` long (without its line end): "PATCH 0815
// REMOVED 00000000 yy... PATCH 1234 INSERTED yy... PATCH 0815 REMOVED 00000001 ...".
QByteArray DistinctPatchLine(qint64 bytes, int fill = 24);

}  // namespace loggen
