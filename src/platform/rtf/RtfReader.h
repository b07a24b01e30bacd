// Reading the reports' RTF into a QTextDocument, for the report views and for printing.
//
// The reader knows the subset the report writers produce: the font table (the report font and
// Arial), \pard, \ql \qc \qr, \tx tab stops (kept until the next \pard), \plain, \f, \fs, \b, \i,
// \ul, \strike, \tab, \par, \line, escaped characters, \'hh bytes of the code page, \uN, literal
// TABs and pictures. A PNG or JPEG picture is shown, and so is a Windows metafile made of one
// stretch-DIB record of a 1-bit bitmap (the reports' logo); any other picture becomes an empty
// framed placeholder of the picture's size. Unknown
// control words are ignored and unknown or non-text destinations skipped, so a malformed,
// truncated or foreign file shows what can be read and never breaks the reader.
//
// Lengths: RTF measures in twips (1440 to the inch); a QTextDocument without a paint device
// measures tab positions and picture sizes in pixels of DocumentDpi().
#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace rtf {

constexpr int kTwipsPerInch = 1440;

// Pixels per inch of a QTextDocument laid out without a paint device: the logical resolution at
// which Qt turns font points into pixels, so tab stops and text keep their proportions.
double DocumentDpi();
// Twips in pixels of DocumentDpi().
double TwipsToPixels(double twips);

// What the reader met.
struct ReadStatus {
    bool isRtf = true;      // false: the bytes do not begin with "{\rtf"; they were shown as plain text
    bool complete = true;   // false: groups were left open (the file was cut short) or closed too often
    int pictures = 0;       // pictures shown (placeholders included)
    int placeholders = 0;   // pictures shown as a placeholder because Qt cannot draw their format
    bool ok() const { return isRtf && complete; }
};

// Replaces the document's content by the RTF in bytes. Never throws on malformed input.
ReadStatus Read(QByteArrayView bytes, QTextDocument &document);

// Reads the RTF file at path into the document. A missing file raises the runtime's "File not
// found" (53), an unreadable one "Path/File access error" (75); the document is then unchanged.
ReadStatus ReadFile(const QString &path, QTextDocument &document);

}  // namespace rtf
