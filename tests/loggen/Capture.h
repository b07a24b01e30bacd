// A LOG capture written from a system description, line by line in capture order, and its two
// byte forms: the raw capture as the terminal leaves it, and the prepared working copy (cleaned,
// with the section marker lines in front of their command lines) that the LOG preparation must
// turn the raw capture into. Faulty variants are made by editing the lines (a missing printout or
// line, a truncated file) or by the noise options of the raw form (page headers, patch and timer
// messages inside printouts, lone CR or LF, bytes above 127), which the cleaning must remove.
#pragma once

#include "loggen/SystemDescription.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace loggen {

// One line of a capture.
struct CaptureLine {
    QString text;     // the line as the prepared working copy holds it before the stars rule
    QString block;    // the printout or dialogue part the line belongs to (see BlockNames())
    QString marker;   // the tag whose marker line goes directly before this line; empty for none
    QByteArray raw;   // the raw bytes of the line with its line end; empty: text and CR LF
};

// One exchange of the dialogue with the PBX: the prompt it prints, the answer it waits for (typed
// after the prompt, ended by a CR), the capture line the two make, and the printout the answer
// gets (up to the next exchange's prompt).
struct Exchange {
    QString prompt;                 // ">", "REQ  ", "TYPE ", ".", "FEAT ", "CUST "
    QString answer;                 // as typed, without its CR; may be empty
    CaptureLine echo;               // the capture line of the prompt and the echoed answer
    QVector<CaptureLine> printout;
    bool echoInCapture = true;      // false: the capture leaves the echo line out
};

// A capture in its dialogue form: the header, what the PBX asks and answers overlay by overlay,
// and the trailer. The capture is the header, each exchange's echo and printout, the closing
// prompt line (when there is one) and the trailer.
struct Dialogue {
    QString typeName;
    QString genericSuffix;
    bool small = false;
    QVector<CaptureLine> header;
    QVector<Exchange> exchanges;
    QString closingPrompt;          // a last line holding the prompt the PBX leaves, e.g. ">"
    QVector<CaptureLine> trailer;
};

struct Capture {
    QString typeName;       // the system type name to prepare the capture with
    QString genericSuffix;  // the generic suffix to validate it with
    bool small = false;
    QVector<CaptureLine> lines;
};

// The blocks of a capture, in capture order: HEADER, DATE, LD22 (the overlay lines around its
// printouts), ISS, TID, SLT, PKG, CFN, CEQU, CINV, LD97, SUP, XPE, LD20, LUVU500, LUVU2000, LUC,
// ATT, 6730, 7730, PWR, LD81, CNT, IDC1, IDC2, IDC3, CAB, IDCS, PERS, LD83, LST, END, TRAILER.
// A block named like a marker tag holds the lines of that printout from its command line on.
QStringList BlockNames();

// The dialogue of a system's main extraction, in capture order.
Dialogue BuildDialogue(const SystemDescription &system);
// The capture a dialogue gives.
Capture CaptureOf(const Dialogue &dialogue);
// The capture of a system, in the order and with the printout shapes every LOG reader expects:
// the capture of its dialogue.
Capture BuildCapture(const SystemDescription &system);
// The exchanges of a dialogue whose echo belongs to the block, with only the printout lines of
// that block.
Dialogue BlockDialogue(const Dialogue &dialogue, const QString &block);
// The text lines of a dialogue's capture.
QStringList DialogueText(const Dialogue &dialogue);

// Removes every line of a block; false when the capture has no such block.
bool OmitBlock(Capture &capture, const QString &block);
// Removes the lines of a block that hold the text; false when none did.
bool OmitLines(Capture &capture, const QString &block, const QString &text);
// Replaces the first line of a block that holds the text by another line, which is no longer the
// command line of a marker; false when none did.
bool ReplaceLine(Capture &capture, const QString &block, const QString &text, const QString &replacement);

// Noise that a real capture carries and the cleaning removes. Every kind is placed at regular
// intervals inside printouts, never where the cleaning would join it to a line it does not belong to.
struct Noise {
    bool pageHeaders = false;    // "PAGE 012" lines
    bool patchMessages = false;  // "PATCH 1234 INSERTED" / "PATCH 0815 REMOVED" lines
    bool distinctPatches = false;  // patch numbers that change from message to message
    bool timerMessages = false;  // a printout row split in two by a "TIM101 ..." line
    bool bugMessages = false;    // "BUG4001 ... :" lines
    bool idleDisplay = false;    // "IDLE_SET_DISPLAY ..." lines
    bool blankLines = false;     // empty and blank-only lines
    bool tabs = false;           // three blanks written as a TAB
    bool highBytes = false;      // characters written with their eighth bit set
    bool controlBytes = false;   // BEL, NUL and ESC bytes inside lines
    bool loneLf = false;         // lines ended by LF alone
    bool loneCr = false;         // lines ended by CR alone
    int every = 7;               // one noise item every this many lines

    static Noise all();
};

// The raw capture bytes, with the given noise.
QByteArray RawBytes(const Capture &capture, const Noise &noise = {});

// The marker tags of a capture in the order the commenting inserts them (the end marker, whose tag
// is the empty text, is not listed).
QStringList MarkerTags(bool small);

// The prepared working copy: the lines the cleaning keeps, "***" written as "****", and the marker
// lines where the commenting puts them (a section whose command line is missing gets its marker
// where the commenting's fallback puts it). Tags listed in omitMarkers get no marker line, which
// gives prepared files with a missing section for the validation; the empty tag stands for the
// end marker.
QByteArray PreparedBytes(const Capture &capture, const QStringList &omitMarkers = {});

// The capture as the cleaning must leave it: the prepared copy without any marker line.
QByteArray CleanedBytes(const Capture &capture);

// Whether the commenting finds an MPED line in place of the CEQU line (so it sets the MPED flag).
bool UsesMped(const Capture &capture);

// The capture of the terminal's second pre-extraction: raw, without markers and header, in the
// order LD 22 (the package 370 query; a small system's ISS lines with its IP cabinets), LD 81 (the
// set counts), LD 97 XPE (large systems), LD 20 (the LUVU lists; a small system's LUC list), the
// fourth LD 32 (small systems) and last LD 22 with the common-equipment block, whose CEQU line is
// there, replaced by MPED, or left out.
enum class PreExtractionCequ { Cequ, Mped, Neither };
Dialogue PreExtractionDialogue(const SystemDescription &system, PreExtractionCequ form = PreExtractionCequ::Cequ);
QByteArray PreExtractionBytes(const SystemDescription &system, PreExtractionCequ form = PreExtractionCequ::Cequ);

}  // namespace loggen
