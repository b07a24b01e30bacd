// The number forms the program states itself, narrower than the runtime's IsNumeric: that one
// also takes "&H10" and "&O7", digit grouping ("1,234567"), a "D" exponent ("1D2") and TABs
// around the number, none of which a site id, a page number or the scrambling key may hold.
#pragma once

#include <QChar>
#include <QStringView>

namespace vb {

// A decimal digit 0 to 9 (no other script's digits).
inline bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The general number syntax: blanks (character 32) around it allowed, then an optional sign,
// decimal digits with an optional decimal point ("12", "-1.5", ".5", "5."), and an optional
// exponent "E" with an optional sign and digits ("1E2", "1e-3").
//   number   -> blanks [sign] mantissa [exponent] blanks
//   mantissa -> digits ["." [digits]] | "." digits
//   exponent -> ("E" | "e") [sign] digits
bool IsDecimalNumber(QStringView text);

// One or more decimal digits and nothing else: no sign, blank or point ("007", "219").
bool IsDigits(QStringView text);

}  // namespace vb
