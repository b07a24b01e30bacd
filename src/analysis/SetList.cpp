// The readers of the telephone list, the attendant consoles and the power data.
#include "analysis/SetList.h"

#include "analysis/SectionReader.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/Census.h"
#include "state/LoadContext.h"
#include "state/SetsIsm.h"

#include <QHash>
#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <limits>
#include <vector>

namespace modFBPRls {
namespace {

using analysis::SectionTag;
using platform::comperr::kAttendantConsoles;
using platform::comperr::kPowerData;
using platform::comperr::kSetList;

// A data line of the telephone list is this long once trimmed.
constexpr int kShortestSetLine = 50;
constexpr int kLongestSetLine = 62;
// Units above this one are not counted on their card.
constexpr double kLastUnit = 15;

// Removes the text up to and including the first blank and trims the rest; nothing is removed when
// the text has no blank.
void DropWord(QString &text) {
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text = vb::Trim(QStringView(text).mid(blank + 1));
}

// The text up to and including the first blank; empty when there is none.
QString WordOf(const QString &text) {
    const qsizetype blank = text.indexOf(u' ');
    return blank >= 0 ? text.left(blank + 1) : QString();
}

bool StartsWithDigit(QStringView text) { return !text.isEmpty() && text[0] >= u'0' && text[0] <= u'9'; }

// Whether the text begins with a run of digits followed directly by a blank.
bool StartsWithNumberWord(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i > 0 && i < text.size() && text[i] == u' ';
}

[[noreturn]] void RaiseSetListData() {
    throw platform::HelpError(kSetList, platform::comperr::kSetListDataText, QString(),
                              platform::comperr::kSetListHelpContext);
}

// Adds one to a count the way the runtime's 16-bit integers do: past 32767 is an overflow.
void Increment(int16_t &count) {
    if (count == std::numeric_limits<int16_t>::max())
        throw platform::VbError(platform::vberr::kOverflow);
    ++count;
}

// The text with its leading and trailing blanks removed, as a view (the runtime's Trim).
QStringView Trimmed(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.sliced(from, to - from);
}

// DropWord on a view: the text after its first blank, trimmed; the text itself when it has none.
void DropWord(QStringView &text) {
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text = Trimmed(text.sliced(blank + 1));
}

// One telephone of the list: its card TN, its set type (four characters) and its loop number. The
// TN is spelt out here; the type is a view of the line.
struct ListedSet {
    std::array<char16_t, 8> tnChars{};
    qsizetype tnSize = 0;
    QStringView type;
    QStringView tn() const { return QStringView(tnChars.data(), tnSize); }
};

bool IsAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The upper case of an ASCII text holds the (upper-case ASCII) word. Compared letter by letter:
// the library's case-insensitive search folds every character through the Unicode tables.
bool AsciiUpperContains(QStringView text, QLatin1StringView word) {
    const qsizetype n = word.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype k = 0;
        for (; k < n; ++k) {
            char16_t c = text[i + k].unicode();
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - (u'a' - u'A'));
            if (c != char16_t(static_cast<unsigned char>(word[k].toLatin1())))
                break;
        }
        if (k == n)
            return true;
    }
    return false;
}

// Whether the upper case of the text holds the upper-case ASCII word. An ASCII text is compared
// without a copy; any other text is upper-cased as a whole, as the runtime does (a character may
// become two, or an ASCII letter).
bool UpperContains(QStringView text, QLatin1StringView word, bool ascii) {
    return ascii ? AsciiUpperContains(text, word) : text.toString().toUpper().contains(word);
}

// Reads one data line (trimmed, of the right length) into a listed telephone; nothing when its
// unit is above 15. The line is taken apart as a view: nothing is copied.
std::optional<ListedSet> ReadSetLine(QStringView text, int16_t &loop) {
    const bool ascii = IsAscii(text);
    // The designation: one word, or "NO DES" with the blank after it. The upper case of a
    // character does not depend on those after it, so the first six decide.
    if (ascii ? text.left(6).startsWith(QLatin1StringView("NO DES"), Qt::CaseInsensitive)
              : text.left(6).toString().toUpper().startsWith(u"NO DES"))
        text = Trimmed(text.mid(7));
    else
        DropWord(text);
    // The date ("12 DEC 2006" or "NO DATE") and the word after it: a day number first is one word
    // more than the three dropped here.
    if (!UpperContains(text, QLatin1StringView("NO DATE"), ascii) && StartsWithNumberWord(text))
        DropWord(text);
    for (int n = 0; n < 3; ++n)
        DropWord(text);

    const QStringView loopField = text.left(3);
    if (!vb::IsNumeric(loopField))
        RaiseSetListData();
    loop = vb::CInt(loopField);
    DropWord(text);
    if (!StartsWithDigit(text))
        RaiseSetListData();
    const QChar shelf = text[0];
    DropWord(text);
    const QStringView card = text.left(2);
    if (!vb::IsNumeric(card))
        RaiseSetListData();
    DropWord(text);

    // The unit and the type: the fields before the next blanks, trimmed (empty without a blank).
    const auto fieldBeforeBlank = [](QStringView t) {
        const qsizetype blank = t.indexOf(u' ');
        return blank >= 0 ? Trimmed(t.left(blank)) : QStringView();
    };
    const QStringView unit = fieldBeforeBlank(text);
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text = Trimmed(text.sliced(blank + 1));
    if (vb::Val(unit) > kLastUnit)
        return std::nullopt;
    ListedSet set;
    const auto put = [&](QStringView part) {
        for (QChar c : part)
            set.tnChars[size_t(set.tnSize++)] = c.unicode();
    };
    put(loopField);
    put(u" ");
    put(QStringView(&shelf, 1));
    put(u" ");
    put(card);
    set.type = Trimmed(fieldBeforeBlank(text).left(4));
    return set;
}

// A key for a card TN of at most eight ASCII characters (those of the list: "016 0 00"): the
// characters, seven bits each, and the length. None for any other TN.
std::optional<uint64_t> PackedTn(QStringView tn) {
    if (tn.size() > 8)
        return std::nullopt;
    uint64_t key = uint64_t(tn.size());
    for (QChar c : tn) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        key = key << 7 | c.unicode();
    }
    return key;
}

// The text of the telephone list's lines: blanks trimmed at both ends (the runtime's Trim).
QByteArrayView TrimBlanks(QByteArrayView line) {
    qsizetype from = 0, to = line.size();
    while (from < to && line[from] == ' ')
        ++from;
    while (to > from && line[to - 1] == ' ')
        --to;
    return line.sliced(from, to - from);
}

// Reads the TN lines of one section, with the console kind or power-data entry they make.
template <typename Add>
void ReadTnSection(const analysis::SectionIndex &index, SectionTag tag, int code, const QString &purpose, Add &&add) {
    analysis::SectionReader section(index, tag, code, purpose);
    while (std::optional<QString> line = section.nextLine())
        if (std::optional<QString> tn = ConsoleTn(*line))
            add(*tn);
}

}  // namespace

std::optional<QString> ConsoleTn(const QString &line) {
    if (line.size() <= 5)
        return std::nullopt;
    QString text = vb::Trim(line);
    const QString label = text.left(text.indexOf(u' ')).toUpper();  // the whole text without a blank
    if (label != u"TN" && label != u"SETN")
        return std::nullopt;
    DropWord(text);
    QString tn;
    for (int n = 0; n < 3; ++n) {
        tn += WordOf(text);
        DropWord(text);
    }
    return vb::Trim(tn);
}

bool ReadsSetList(const QString &genericSuffix, const HardwareCensus &census) {
    if (genericSuffix == u"21")
        return false;
    for (const tLoop &loop : census.gaLoops) {
        const bool terminal = loop.LoopType == u"TERD" || loop.LoopType == u"TERM" || loop.LoopType == u"TERQ" ||
                              loop.LoopType == u"SUPL";
        if (terminal && (loop.Flag == u"N" || loop.Flag == u"C" || loop.Flag == u"P"))
            return true;
    }
    return false;
}

void GetSetList(const analysis::SectionIndex &index, const QString &genericSuffix, const HardwareCensus &census,
                SetsIsm &sets, LoadContext &context) {
    analysis::Reading(kSetList, [&] {
        if (!ReadsSetList(genericSuffix, census)) {
            context.checkCancel();
            return;
        }
        const QString purpose = QStringLiteral("identify List of telephones equipped");
        analysis::SectionReader section(index, SectionTag::Lst, kSetList, purpose);
        // The list follows the page line; the search for it is not bounded by the next marker.
        vb::TextReader &file = section.file();
        bool paged = false;
        while (!file.atEnd()) {
            if (file.readLine().contains(u"PAGE")) {
                paged = true;
                break;
            }
        }
        if (!paged)
            throw platform::ComponentError(kSetList, analysis::MarkerLine(SectionTag::Lst) +
                                                         QStringLiteral(" not found - unable to ") + purpose);

        std::vector<double> phantomLoops;
        for (const QVariant &item : census.gcolPhantomLoops)
            phantomLoops.push_back(vb::Val(item.toString()));
        const auto isPhantom = [&](double loop) {
            for (double phantom : phantomLoops)
                if (phantom == loop)
                    return true;
            return false;
        };

        // Each telephone is counted as its line is read, so the first count that overflows stops
        // the reading there. The results take their places only once the whole list is read.
        std::vector<tSetListEntry> table;
        std::unordered_map<uint64_t, size_t> entryOf;  // a card TN's entry in the table
        QHash<QString, size_t> otherEntryOf;           // the same for a TN that has no packed key
        int16_t analogPhantomPorts = sets.giAnalogPhantomPorts;
        int16_t digitalPhantomPorts = sets.giDigitalPhantomPorts;
        const auto count = [&](const ListedSet &set, int16_t loop) {
            // Every item of the phantom loops that names the telephone's loop counts it once.
            int16_t &phantomPorts = set.type.startsWith(u"500") ? analogPhantomPorts : digitalPhantomPorts;
            for (double phantom : phantomLoops)
                if (loop == phantom)
                    Increment(phantomPorts);
            const QStringView tn = set.tn();
            if (isPhantom(vb::Val(tn.left(3))))
                return;
            const std::optional<uint64_t> packed = PackedTn(tn);
            size_t entry = table.size();
            if (packed) {
                entry = entryOf.try_emplace(*packed, table.size()).first->second;
            } else {
                const QString text = tn.toString();
                entry = otherEntryOf.constFind(text) != otherEntryOf.cend() ? otherEntryOf.value(text) : table.size();
                if (entry == table.size())
                    otherEntryOf.insert(text, entry);
            }
            if (entry < table.size())
                Increment(table[entry].SetCount);
            else
                table.push_back(tSetListEntry{tn.toString(), 1, set.type.toString()});
        };
        // The lines are read as bytes: the words looked for are ASCII, which the code page keeps
        // as they are, so they are found in the bytes as in the text. A data line is taken apart
        // as UTF-16 in a buffer of its own (it is at most kLongestSetLine long), or as its decoded
        // text when it holds a byte above 127.
        std::array<char16_t, kLongestSetLine> wide{};
        // The line is kept aside: the reader's own view of it ends at its next call (atEnd too).
        QByteArray held;
        const auto readLine = [&]() -> QByteArrayView {
            const QByteArrayView read = TrimBlanks(file.readLineView());
            held.resize(read.size());
            if (!read.isEmpty())
                std::memcpy(held.data(), read.data(), size_t(read.size()));
            return held;
        };
        QByteArrayView line = readLine();
        while (!line.contains("NACT") && !file.atEnd()) {
            context.checkCancel();
            const bool heading = line.contains("CUST") && (line.contains("DATA NOT UPDATED SINCE") || line.contains("ACT"));
            if (!heading) {
                if (line.size() < kShortestSetLine || line.size() > kLongestSetLine)
                    RaiseSetListData();
                bool ascii = true;
                for (qsizetype i = 0; i < line.size(); ++i) {
                    const auto b = static_cast<unsigned char>(line[i]);
                    ascii = ascii && b < 0x80;
                    wide[size_t(i)] = char16_t(b);
                }
                int16_t loop = 0;
                if (ascii) {
                    if (std::optional<ListedSet> set = ReadSetLine(QStringView(wide.data(), line.size()), loop))
                        count(*set, loop);
                } else {
                    const QString text = vb::FromAnsi(line);
                    if (std::optional<ListedSet> set = ReadSetLine(text, loop))
                        count(*set, loop);
                }
            }
            line = readLine();
        }
        if (table.empty())
            table.emplace_back();
        sets.gaSetList = std::move(table);
        sets.giAnalogPhantomPorts = analogPhantomPorts;
        sets.giDigitalPhantomPorts = digitalPhantomPorts;
    });
}

void GetAttendantConsoles(const analysis::SectionIndex &index, SetsIsm &sets) {
    analysis::Reading(kAttendantConsoles, [&] {
        sets.gaConsoles.clear();
        struct Kind {
            SectionTag tag;
            const char16_t *kind;
            const char16_t *purpose;
        };
        static const Kind kinds[] = {{SectionTag::Att, u"ATT", u"identify Attendant Consoles"},
                                     {SectionTag::R6730, u"6730", u"identify R6730 Consoles"},
                                     {SectionTag::R7730, u"7730", u"identify R7730 Consoles"}};
        // The table ends in an empty entry until the last section is read, so a failure leaves the
        // entries read so far and the empty one behind them.
        sets.gaConsoles.emplace_back();
        for (const Kind &k : kinds) {
            ReadTnSection(index, k.tag, kAttendantConsoles, QString::fromUtf16(k.purpose), [&](const QString &tn) {
                sets.gaConsoles.back() = tConsole{tn, QString::fromUtf16(k.kind)};
                sets.gaConsoles.emplace_back();
            });
        }
        if (sets.gaConsoles.size() > 1)
            sets.gaConsoles.pop_back();
    });
}

void GetPowerData(const analysis::SectionIndex &index, SetsIsm &sets) {
    analysis::Reading(kPowerData, [&] {
        sets.gaPowerData = QStringList{QString()};
        ReadTnSection(index, SectionTag::Pwr, kPowerData, QStringLiteral("identify Power Data"), [&](const QString &tn) {
            sets.gaPowerData.back() = tn;
            sets.gaPowerData.append(QString());
        });
        if (sets.gaPowerData.size() > 1)
            sets.gaPowerData.removeLast();
    });
}

}  // namespace modFBPRls
