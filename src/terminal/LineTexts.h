// The texts the terminal shows for line errors: the serial line's error codes (shown in the
// cancel box) and the telnet error table.
//
// ORDER TELNETERRORS: the table in LineTexts.cpp has one row per code of
// platform/line/TelnetErrorCodes.h that the telnet line can report, and the test walks both.
#pragma once

#include <QList>
#include <QString>

#include "platform/line/SerialLine.h"

namespace terminaltexts {

// The cancel-box text of a serial line error; empty for code 0.
QString CommEventText(int code, const platform::line::LineCounters &counters);
// Codes 1, 2, 4, 8, 10 and 100: the named errors, acknowledged at the line.
bool IsNamedCommEvent(int code);

// What the telnet error handler does with a code.
enum class TelnetStore {
    TextAndCode,   // the text into gTelnetErrorText, the code into gTelnetErrorNo
    TextOnly,      // the text only
    CodeOnlyBox,   // the code only, and the text shown in a box (OK)
    NothingBox,    // nothing stored; the text shown in a box (OK)
    NothingPlainBox,  // nothing stored; the text shown in a box without icon, default title
};

struct TelnetErrorEntry {
    int code;
    QString text;         // first sentence, explanation where the table has one, severity
    TelnetStore store;
};

// The entry of a code; codes outside the table get "Undefined Error : " & code & description,
// stored with the code.
TelnetErrorEntry TelnetError(int code, const QString &description);
// Every code of the table, ascending.
QList<int> TelnetErrorCodes();

}  // namespace terminaltexts
