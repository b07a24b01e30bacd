// Writing the reports' RTF: lines of the program's own control words and of escaped values, as
// code-page bytes (Windows-1252) with CR LF line ends.
//
// A value (a site name, a path, a text from a LOG file, a database or the user) always goes
// through Escape, so "\", "{" and "}" in it are shown as text and can never end a group, start a
// control word or break the one-line-per-caption layout that the line patchers rely on.
//
//   rtf::Writer w(file);
//   w.raw(u"\\pard\\ql\\plain\\f0\\fs20").endLine();
//   w.tabStops({1704, 1804}).endLine();
//   w.text(caption).raw(u"\\tab :\\tab ").text(value).raw(u"\\par").endLine();
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <initializer_list>

class QIODevice;

namespace rtf {

// A value as it must stand in RTF text: "\" "{" "}" escaped with a backslash, a TAB as "\tab ",
// other control characters and the code page's characters above 127 as \'hh, characters the
// code page lacks as \uN? (N the signed 16-bit code unit, "?" the fallback for old readers).
// The result is plain ASCII.
QString Escape(QStringView value);

// A font name for the font table: escaped like a value, without the ";" that would end the
// table entry early.
QString EscapeFontName(QStringView name);

// One line of RTF under construction.
class Line {
public:
    // The program's own RTF (control words, groups), taken as written.
    Line &raw(QStringView rtf);
    // A value, escaped.
    Line &text(QStringView value);
    // "\tx" and the position, once per tab stop (twips).
    Line &tabStops(std::initializer_list<int> twips);
    // Bytes as lower-case hexadecimal digits (picture data).
    Line &hex(QByteArrayView bytes);

    const QString &str() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

private:
    QString text_;
};

// Writes lines to an open device. A failed write raises the runtime's "Device I/O error" (57)
// with the device's own explanation, so a writer can stop at once and report it; for a file being
// replaced (platform::ReplacingFile), with its folder and the cause (platform::StorageError).
class Writer {
public:
    explicit Writer(QIODevice &device) : device_(device) {}

    Writer &raw(QStringView rtf) { line_.raw(rtf); return *this; }
    Writer &text(QStringView value) { line_.text(value); return *this; }
    Writer &tabStops(std::initializer_list<int> twips) { line_.tabStops(twips); return *this; }
    Writer &hex(QByteArrayView bytes) { line_.hex(bytes); return *this; }
    // Writes the line built so far and CR LF.
    Writer &endLine();
    // Writes a finished line and CR LF (what is pending is written first, on its own line).
    Writer &writeLine(const Line &line);

private:
    void put(const QByteArray &bytes);
    QIODevice &device_;
    Line line_;
};

}  // namespace rtf
