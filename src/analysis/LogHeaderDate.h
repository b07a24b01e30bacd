// The extraction date of a LOG file's header: the date and time at which the terminal's data
// extraction wrote the header banner, from its reference field
//
//   ~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Tue 5 Dec 2006 at  14:29:58~~~~~Ref: 05122006142958
//
// The system date reader falls back on it when the LD 2 printout gives no usable date.
#pragma once

#include <QString>

namespace vb {
class TextReader;
}

namespace ModNonFBP {

// "dd/mm/yyyy HH:MM:SS" from the first line that holds "~~~~~~~~~TRELVANE" (compared upper-cased
// and trimmed), when "REF: " in it is followed by exactly 14 characters up to the end of the line
// (ddmmyyyyHHMMSS); otherwise the empty text. Raises nothing: a file that cannot be read, a missing
// header and any other form give the empty text, and the file is closed on every path.
QString ReadLogHeaderDate(const QString &path);
// The same, reading the file from its current position.
QString ReadLogHeaderDate(vb::TextReader &file);

}  // namespace ModNonFBP
