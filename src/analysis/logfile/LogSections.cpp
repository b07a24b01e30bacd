// Section scanning of LOG files: the positioning operations, the line insert and the classifiers.
#include "analysis/logfile/LogSections.h"

#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

#include <array>
#include <exception>
#include <string>
#include <string_view>

namespace modTools {
namespace {

// The comparisons run on the lines' bytes: a byte is one character of the code page, so
// upper-casing each byte through the page and searching bytes gives what upper-casing and
// searching the decoded text gives, without decoding every line of a large file.

// The upper case of every byte, as vb::UCase has it.
const std::array<char, 256> &upperBytes() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QChar c = vb::AnsiChar(static_cast<unsigned char>(b));
            t[b] = static_cast<char>(vb::AnsiCode(vb::UCase(QStringView(&c, 1)).at(0)));
        }
        return t;
    }();
    return table;
}

using View = std::string_view;

// A text of a pattern as bytes. A character the code page lacks can stand in no line, so a text
// holding one can match nothing.
struct Text {
    std::string bytes;
    bool possible = true;
};

Text toText(const QString &text) {
    const QByteArray bytes = vb::ToAnsi(text);
    return {bytes.toStdString(), vb::FromAnsi(bytes) == text};
}

// A pattern of the list: plain, or the pair A|B split at the first "|".
struct Pattern {
    Text a;
    Text b;
    bool pair = false;
};

Pattern parsePattern(const QString &text) {
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return {toText(text), {}, false};
    return {toText(text.left(bar)), toText(text.mid(bar + 1)), true};
}

QList<Pattern> parseAll(const QStringList &texts, bool upper) {
    QList<Pattern> out;
    out.reserve(texts.size());
    for (const QString &t : texts)
        out.append(parsePattern(upper ? vb::UCase(t) : t));
    return out;
}

// The runtime's InStr(line, find) > 0: an empty line holds nothing, an empty find is held by
// every other line.
bool holds(View line, const Text &find) {
    return find.possible && !line.empty() && line.find(find.bytes) != View::npos;
}

// GotoSection's match: the line holds P, or both A and B anywhere.
bool holdsPattern(View line, const Pattern &p) {
    return holds(line, p.a) && (!p.pair || holds(line, p.b));
}

View trimmed(View s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// SkipToMarkers' match, see the header.
bool isCommandLine(View line, const Pattern &p) {
    if (!p.pair)
        return trimmed(line).size() == p.a.bytes.size() && holds(line, p.a);
    if (!holds(line, p.a) || !holds(line, p.b))
        return false;
    size_t rest = 0;
    for (char c : trimmed(line.substr(line.find(p.a.bytes))))
        rest += c != ' ' && c != ':';
    return rest == p.a.bytes.size() + p.b.bytes.size();
}

// Reads the next line upper-cased into `upper`, as every positioning operation compares it.
View nextUpper(vb::TextReader &file, std::string &upper) {
    const QByteArrayView line = file.readLineView();
    const auto &table = upperBytes();
    upper.resize(size_t(line.size()));
    for (qsizetype i = 0; i < line.size(); ++i)
        upper[size_t(i)] = table[static_cast<unsigned char>(line[i])];
    return upper;
}

// The common loop of the positioning operations: for each pattern, read lines until one matches
// or the file ends after the line just tested; a read at the end raises and so ends the scan as
// a miss. A line holding the stop text (when there is one) ends the search for the current
// pattern without a match. With turnAtEnd, a pair pattern that meets the end of the file gives
// the message loop a turn before its read fails.
template <typename Match>
bool scan(vb::TextReader &file, const QList<Pattern> &patterns, const Text *stop, Match match,
          bool turnAtEnd = false) {
    try {
        std::string upper;
        bool found = false;
        for (const Pattern &p : patterns) {
            for (;;) {
                if (turnAtEnd && p.pair && file.atEnd())
                    platform::TurnMessageLoop();
                const View line = nextUpper(file, upper);
                if (stop && holds(line, *stop)) {
                    found = false;
                    break;
                }
                if (match(line, p)) {
                    found = true;
                    break;
                }
                if (file.atEnd())
                    break;
            }
        }
        // A pattern that is missing consumes the rest of the file, so every miss ends here too;
        // so does a match on the last line, which has no line after it to read.
        return !file.atEnd() && found;
    } catch (const std::exception &) {
        return false;
    }
}

}  // namespace

bool GotoSection(vb::TextReader &file, const QStringList &patterns) {
    return scan(file, parseAll(patterns, false), nullptr, holdsPattern);
}

bool GotoSectionUntil(vb::TextReader &file, const QString &stopText, const QStringList &patterns) {
    const Text stop = toText(vb::UCase(stopText));
    return scan(file, parseAll(patterns, true), &stop, holdsPattern);
}

bool FileHasSections(const QString &path, const QString &sectionMarker, const QString &stopText,
                     const QStringList &entries) {
    try {
        for (const QString &entry : entries) {
            vb::TextReader file(path);
            if (!GotoSection(file, {sectionMarker}))
                return false;
            if (SectionHasEntry(file, stopText, entry))
                return true;
        }
    } catch (const std::exception &) {
        // unreadable file: the entries count as absent
    }
    return false;
}

bool SectionHasEntry(vb::TextReader &file, const QString &stopText, const QString &entry) {
    try {
        const Text stop = toText(stopText);
        const Pattern p = parsePattern(entry);
        std::string upper;
        while (!file.atEnd()) {
            const View line = nextUpper(file, upper);
            if (holds(line, stop))
                return false;
            if (holdsPattern(line, p))
                return true;
        }
    } catch (const std::exception &) {
        // a failed read: the entry counts as absent
    }
    return false;
}

bool SkipToMarkers(vb::TextReader &file, const QStringList &patterns) {
    return scan(file, parseAll(patterns, false), nullptr, isCommandLine, true);
}

bool InsertLineAt(const QString &path, qint64 position, const QString &newLine) {
    try {
        vb::TextReader in(path);
        // The new content goes to a temporary file that replaces the file only when complete.
        vb::TextWriter out(path, vb::TextWriter::Mode::Replace);
        if (!in.atEnd()) {
            QByteArray held = in.readLineBytes();
            if (position == 0)
                return false;  // the writer drops its temporary file
            while (in.readPosition() < position && !in.atEnd()) {
                out.writeLineBytes(held);
                held = in.readLineBytes();
            }
            out.writeLine(newLine);
            out.writeLineBytes(held);
            while (!in.atEnd())
                out.writeLineBytes(in.readLineView());
        }
        in.close();
        out.close();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QByteArray UpperCaseBytes(QByteArrayView line) {
    const auto &table = upperBytes();
    QByteArray upper(line.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        upper[i] = table[static_cast<unsigned char>(line[i])];
    return upper;
}

bool IsAlphaNum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsWordChar(QChar c) { return IsAlphaNum(c) || c == u'-' || c == u' '; }

bool IsPrintableByte(unsigned char byte) {
    return byte == 8 || byte == 9 || byte == 10 || byte == 13 || (byte >= 32 && byte <= 127);
}

bool IsPrintableChar(QChar c) { return IsPrintableByte(vb::AnsiCode(c)); }

}  // namespace modTools
