// The arithmetic of the upgrade screen's allocation boxes, without widgets: texts in, texts out.
// The wired-for frame splits a quantity T between digital (D), analogue (A) and CLASS (C) counts
// and shows the remainder; in slot mode each count is F = 16 ports and the analogue ports may be
// split again (SA + SC). The unused-capacity frame holds the ACD-agent and AST counts, each up to
// a maximum. The screen's boxes call these on their events and show what comes back.
#pragma once

#include <QString>

#include <cstdint>

namespace upgscreen {

// The seven editable boxes.
enum class AllocBox { Digital, Analogue, CLASS, SplitForAnalog, SplitForCLASS, AcdAgent, AST };

// A box's value: the leading number of its text (blanks skipped, "12a" reads 12, "" reads 0).
double BoxValue(const QString &text);
// A number as a box shows it: plain decimal, no leading blank.
QString BoxText(double value);

// The value kept when a key goes down in a box: its value rounded half to even. A value outside
// the 16-bit range gives 0 and the box is emptied (clearBox).
struct KeyDownResult {
    int16_t previous = 0;
    bool clearBox = false;
};
KeyDownResult KeyDown(const QString &text);

// The texts the limit rules read.
struct AllocationTexts {
    QString quantity;     // txtWiredForToAllocate, T
    QString digital;      // D
    QString analogue;     // A
    QString classUsers;   // C
    QString splitAnalog;  // SA
    QString splitClass;   // SC
    QString acdAgent;
    QString ast;
    int32_t maxAcdAgent = 0;
    int32_t maxAst = 0;
};

// Whether the box's limit is broken: the counts above T, a split share above A x 16, an ACD-agent
// or AST count above its maximum.
bool LimitBroken(AllocBox box, const AllocationTexts &t);

// The most a box offers, from the other boxes: T less the two other counts for a count box,
// A x 16 for a split share, the maximum for the ACD-agent and AST boxes; never below 0.
double BoxMaximum(AllocBox box, const AllocationTexts &t);

// Whether the box holds what it offers: a whole number from 0 to its maximum, read from its text
// as every reader of the box reads it (an empty text or one without a number is 0), and no minus
// sign of any form, and no digit the reading does not take (a digit of another script, a fraction
// character), which would silently read 0. Every way a text gets into a box is checked against this.
bool BoxTakes(AllocBox box, const AllocationTexts &t);

// What the user is told when a box refuses a text.
QString RefusedMessage(const QString &refused, double maximum);

// The remainder T - A - D - C.
QString Remainder(const AllocationTexts &t);

// The other split share once one share is entered: A x 16 - share.
QString OtherSplit(const QString &analogue, const QString &share);

// A count in ports: count x factor (factor 1 for TNs, 16 for slots).
QString PortTotal(const QString &count, int factor);

// The text a box keeps when it loses the focus: its value as decimal text ("" gives "0").
QString CommittedText(const QString &text);

// The caption of the split row's first panel for the analogue count.
QString SplitCaption(const QString &analogue);

}  // namespace upgscreen
