// The I/O devices.
#include "analysis/census/IoDevices.h"

#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "state/LoadContext.h"

namespace modFBPRls {
namespace {

using platform::ComponentError;
using platform::comperr::kCountIODevices;
using platform::comperr::kIODevices;

// Marks an entry without a device number and, in CardNo, a block without a card line; NumberText
// writes nothing for it.
constexpr int16_t kNone = 9999;
// Lies above 9600, so a link device with no numeric baud rate passes the speed test in
// CountIODevices.
constexpr int32_t kNoBaud = 9999;
const QString kCorruption = QStringLiteral("Corruption detected in CFN section: ");

using vb::IsDigit;

// A line as the reader keeps it: without its trailing blanks and with one blank appended, so that
// every word ends with a blank. Positions are 0-based; the line's end is the index of that blank.
class Words {
public:
    // The appended blank gives skipWord a place to stop. An empty line becomes a single blank, so
    // end() is 0 and never negative.
    explicit Words(const QString &line) : text_(vb::RTrim(line) + u' ') {}

    const QString &text() const { return text_; }
    qsizetype end() const { return text_.size() - 1; }
    // Tests for at or beyond the end because skipBlanks also runs over the closing blank and can
    // return one position past end().
    bool endsAt(qsizetype p) const { return p >= end(); }

    qsizetype skipBlanks(qsizetype p) const {
        while (p < text_.size() && text_[p] == u' ')
            ++p;
        return p;
    }
    qsizetype skipWord(qsizetype p) const {
        while (p < text_.size() && text_[p] != u' ')
            ++p;
        return p;
    }
    // From p: past the blanks, the word and the blanks after it.
    qsizetype pastWord(qsizetype p) const { return skipBlanks(skipWord(skipBlanks(p))); }
    // Expects p on the first character of a word; on a blank the result is empty.
    QString word(qsizetype p) const { return text_.mid(p, skipWord(p) - p); }
    // The rest of the line from p up to its end.
    QString rest(qsizetype p) const { return p < end() ? text_.mid(p, end() - p) : QString(); }
    // A prefix test that ignores leading blanks: a longer first word that starts the same way
    // matches too.
    bool beginsWith(QStringView word) const { return text_.mid(skipBlanks(0)).startsWith(word); }

private:
    QString text_;
};

// The device number as messages write it: nothing for a device without one.
QString NumberText(const tIODevice &device) {
    return device.DeviceNo == kNone ? QString() : QString::number(device.DeviceNo);
}

QString DeviceName(const tIODevice &device) { return device.DeviceType + u' ' + NumberText(device); }

// The ADAN line: the type and the device number.
void ReadAdanLine(const QString &line, int index, tIODevice &device) {
    const Words words(line);
    // Skips the first word whatever it is, since the caller has only checked that ADAN occurs
    // somewhere in the line.
    qsizetype p = words.pastWord(0);
    if (words.endsAt(p))
        throw ComponentError(kIODevices, kCorruption + QStringLiteral("ADAN (x %1) must have a device type").arg(index + 1));
    device.DeviceType = words.word(p);
    p = words.skipBlanks(words.skipWord(p));
    // With "PRT HS 4" the H is no digit, so the type becomes "PRT HS" and p moves on to the 4;
    // with "TTY 0" nothing is joined. The end test must come first, because p can lie past the
    // last character.
    if (!words.endsAt(p) && !IsDigit(words.text()[p])) {
        device.DeviceType += u' ' + words.word(p);
        p = words.pastWord(p);
    }
    if (words.endsAt(p)) {
        if (device.DeviceType == u"TTY" || device.DeviceType == u"AML")
            throw ComponentError(kIODevices, kCorruption + QStringLiteral("Device type '%1' should have a device number")
                                                               .arg(device.DeviceType));
        device.DeviceNo = kNone;
        return;
    }
    const QString number = words.word(p);
    // Five digits at most keep toInt far from overflow, so the comparison with 32767 is reliable:
    // 40000 fails there, 123456 already fails by its length.
    bool digits = !number.isEmpty() && number.size() <= 5;
    for (QChar c : number)
        digits = digits && IsDigit(c);
    if (!digits || number.toInt() > 32767)
        throw ComponentError(kIODevices, kCorruption + QStringLiteral("device number not valid in line \"%1\"").arg(line.trimmed()));
    device.DeviceNo = static_cast<int16_t>(number.toInt());
}

// One line of a device's block.
void ReadDeviceLine(const QString &line, tIODevice &device, LoadContext &context) {
    const Words words(line);
    // Tested before the other words, since descriptive text may itself contain CARD or USER and
    // must not change those fields.
    if (line.contains(u"DES"))
        return;
    if (line.contains(u"CDNO") || line.contains(u"CARD")) {
        // Cleared before the check, so a line without a number fails with 0 in the entry and not
        // with 9999.
        device.CardNo = 0;
        const qsizetype p = words.pastWord(0);
        if (words.endsAt(p))
            throw ComponentError(kIODevices, kCorruption + QStringLiteral("Card in %1 section should have a number").arg(DeviceName(device)));
        // Takes the leading digits only: "07AB" gives "07", stored as 7.
        qsizetype q = p;
        while (q < words.end() && IsDigit(words.text()[q]))
            ++q;
        device.CardNo = vb::CInt(vb::Val(words.text().mid(p, q - p)));
        return;
    }
    if (words.beginsWith(u"USER")) {
        device.User.clear();
        const qsizetype p = words.pastWord(0);
        if (words.endsAt(p)) {
            context.addError(QStringLiteral("WARNING: No USER has been identified for ") + DeviceName(device));
            device.User = QStringLiteral("NO USER");
        } else {
            // Keeps everything after the keyword, inner blanks included. CountIODevices compares
            // this whole text, so "HSL" followed by another word is not counted.
            device.User = words.rest(p);
        }
        return;
    }
    if (words.beginsWith(u"BPS")) {
        device.Baud = 0;
        const qsizetype p = words.pastWord(0);
        if (words.endsAt(p))
            throw ComponentError(kIODevices,
                                 kCorruption + QStringLiteral("Baud rate in %1 section should have a value").arg(DeviceName(device)));
        const QString value = words.rest(p);
        // The numeric test stands before the conversion so that a textual rate falls back to the
        // marker value and does not fail the line.
        device.Baud = vb::IsNumeric(value) ? vb::CLng(value) : kNoBaud;
    }
}

}  // namespace

// Keeps one working entry at the end of the table: devices[d] is being filled, and devices.size()
// is d + 1 throughout the loop. A finished block appends the next working entry, and the last one
// is dropped after the loop.
void GetIODevices(const analysis::SectionIndex &index, std::vector<tIODevice> &devices, bool mped, LoadContext &context) {
    analysis::Reading(kIODevices, [&] {
        devices.assign(1, tIODevice{});
        analysis::SectionReader section(index, analysis::SectionTag::Cfn, kIODevices, QStringLiteral("read I/O devices data"));
        vb::TextReader &file = section.file();
        const QString endMarker = analysis::EndMarkerLine();
        const QString cequMarker = analysis::OpenMarker(analysis::SectionTag::Cequ);
        // The next line of a device's block: the file ending here is a fault of the printout.
        auto next = [&](const QString &after) {
            if (file.atEnd())
                throw census::LineFailure(kIODevices, u"CFN", after,
                                          platform::VbError::standardText(platform::vberr::kInputPastEndOfFile));
            QString line;
            census::AtLine(kIODevices, u"CFN", after, [&] { line = file.readLine(); });
            return line;
        };

        size_t d = 0;
        // Carries the line that ended one block into the next pass, where it may be the ADAN line
        // of the following device.
        QString current;
        for (;;) {
            // The end of the file ends the loop here without a failure, whereas inside a block
            // next() raises one.
            if (file.atEnd())
                break;
            // With mped a line that also holds the CEQU marker does not stop the loop; it holds no
            // device, so the next line is read and later blocks are still found.
            if (current.contains(endMarker) && !(mped && current.contains(cequMarker)))
                break;
            // Reads only when no ADAN line is pending. Reading regardless would lose the header of
            // every block that directly follows another.
            if (!current.contains(u"ADAN"))
                census::AtLine(kIODevices, u"CFN", current, [&] { current = file.readLine(); });
            tIODevice &device = devices[d];
            // Defaults for lines the block may lack. They are set again on each pass, also for
            // lines between blocks, because the entry stays the same until a block completes.
            device.CardNo = kNone;
            device.Baud = kNoBaud;
            device.User = QStringLiteral("N/A");
            if (!current.contains(u"ADAN"))
                continue;
            ReadAdanLine(current, static_cast<int>(d), device);
            current = next(current);
            // Leaves the stopping line in current for the outer loop to judge.
            while (!current.contains(u"ADAN") && !current.contains(endMarker)) {
                census::AtLine(kIODevices, u"CFN", current, [&] { ReadDeviceLine(current, device, context); });
                current = next(current);
            }
            // After the first device d is 1 and the size 2, so devices[d] is valid again on the
            // next pass. The resize can move the entries, which is why the reference is taken anew
            // each time.
            devices.resize(++d + 1);
        }
        // Without any block the size is still 1 and the default entry stays, so the table is not
        // empty after a successful reading.
        if (devices.size() > 1)
            devices.pop_back();
    });
}

// Both counters start from zero on each call, so results do not add up over repeated calls.
void CountIODevices(const std::vector<tIODevice> &devices, int16_t release, int16_t &zorApps, int16_t &linkCcrApps) {
    platform::RaisingAs(kCountIODevices, {}, [&] {
        zorApps = 0;
        linkCcrApps = 0;
        for (const tIODevice &device : devices) {
            if (device.DeviceType == u"TTY" && device.User == u"HSL")
                ++zorApps;
            // The user test belongs to the older branch only: from release 18 on an AML device
            // qualifies whatever its user is.
            const bool link = release < 18 ? device.DeviceType == u"TTY" && device.User == u"CMS"
                                           : device.DeviceType == u"AML";
            if (link && device.Baud > 9600)
                ++linkCcrApps;
        }
    });
}

}  // namespace modFBPRls
