// The runtime's text functions: positions are 1-based, trimming removes space characters only,
// and a negative length or a start below 1 raises "Invalid procedure call or argument" (5).
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>

namespace vb {

// Binary compares code units exactly; Text compares without regard to letter case
// (case folded through the code page, as UCase does).
enum class Compare { Binary = 0, Text = 1 };

// Blanks (U+0020) only: tabs and other white space stay.
QString Trim(QStringView text);
QString LTrim(QStringView text);
QString RTrim(QStringView text);

int Len(QStringView text);
// The first / last length characters; all of the text when it is shorter. Length < 0 raises 5.
QString Left(QStringView text, int length);
QString Right(QStringView text, int length);
// From the 1-based start, length characters or to the end. Start past the end gives "".
// Start < 1 or length < 0 raises 5.
QString Mid(QStringView text, int start);
QString Mid(QStringView text, int start, int length);

// The searches below (InStr, InStrRev, Replace, Split) take time linear in the lengths of the
// text and of the find, whatever characters they hold.

// 1-based position of find in text from start, 0 when absent. An empty find returns start
// (0 when start is past the end of text + 1). Start < 1 raises 5.
int InStr(QStringView text, QStringView find, Compare compare = Compare::Binary);
int InStr(int start, QStringView text, QStringView find, Compare compare = Compare::Binary);
// 1-based position of the last occurrence of find that ends at or before start (-1: the end).
// An empty find returns start (the length of text for -1). Start 0 or below -1 raises 5.
int InStrRev(QStringView text, QStringView find, int start = -1, Compare compare = Compare::Binary);

// Every occurrence of find replaced, from start on (the text before start is dropped, as the
// runtime does), at most count times (-1: all). An empty find replaces nothing. Start < 1 or
// count < -1 raises 5; a start past the end gives "". A result longer than maxLength raises
// "Out of string space" (14) before it is made.
QString Replace(QStringView text, QStringView find, QStringView replacement, int start = 1, int count = -1,
                Compare compare = Compare::Binary,
                qsizetype maxLength = std::numeric_limits<qsizetype>::max());

// n blanks / n copies of c; n < 0 raises 5.
QString Space(int n);
QString String(int n, QChar c);

// -1, 0 or 1 as a is below, equal to or above b.
int StrComp(QStringView a, QStringView b, Compare compare = Compare::Binary);

QString StrReverse(QStringView text);

// Character code of the first character through the code page (5 for an empty text);
// AscW gives the UTF-16 code unit.
int Asc(QStringView text);
int AscW(QStringView text);
// The character of a code-page byte 0..255 (5 otherwise); ChrW the UTF-16 code unit -32768..65535.
QString Chr(int code);
QString ChrW(int code);

// Parts between delimiters; an empty text gives an empty list; limit -1 for all parts.
// An empty delimiter gives the whole text as the one part.
QStringList Split(QStringView text, QStringView delimiter = u" ", int limit = -1,
                  Compare compare = Compare::Binary);
QString Join(const QStringList &parts, QStringView delimiter = u" ");

// The runtime's Like operator: ? one character, * any run, # one digit, [abc] [a-z] [!a-z] lists.
bool Like(QStringView text, QStringView pattern, Compare compare = Compare::Binary);

}  // namespace vb
