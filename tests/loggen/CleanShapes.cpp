// The shapes are made from the large system's capture grown to the size, with its noise, so
// they hold what a real capture holds, only arranged the hard way.
#include "loggen/CleanShapes.h"

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace loggen {
namespace {

// The large system's capture of about `bytes` bytes, every kind of noise every 25 lines.
QByteArray NoisyCapture(qint64 bytes, bool distinctPatches, int every = 25, bool patchesOnly = false) {
    SystemDescription system = LargeSystem();
    PadSetList(system, bytes);
    Noise noise = patchesOnly ? Noise() : Noise::all();
    noise.patchMessages = true;
    noise.distinctPatches = distinctPatches;
    noise.every = every;
    QByteArray raw = RawBytes(BuildCapture(system), noise);
    if (raw.size() > bytes) {
        raw.truncate(bytes);
        raw.truncate(raw.lastIndexOf('\n') + 1);
    }
    return raw;
}

// The number written with at least `width` digits.
QByteArray number(qint64 n, int width) { return QByteArray::number(n).rightJustified(width, '0'); }

// One line of `count` distinct messages of a kind ending in one of the other kind, then a line
// for each of its messages.
QByteArray MessagesLineThenLines(qint64 count, const char *kind, const char *lastKind) {
    QByteArray out;
    out.reserve(2 * count * 26 + 64);
    for (qint64 n = 0; n < count; ++n)
        out += "PATCH " + number(n, 7) + ' ' + kind + ' ';
    out += QByteArray("PATCH 9999999 ") + lastKind + "\r\n";
    for (qint64 n = 0; n < count; ++n)
        out += "PATCH " + number(n, 7) + ' ' + kind + "\r\n";
    return out;
}

// Lines made by `line` for 0, 1, ... up to `bytes` bytes.
QByteArray NumberedLines(qint64 bytes, const std::function<QByteArray(int)> &line) {
    QByteArray out;
    out.reserve(bytes + 4096);
    for (int n = 0; out.size() < bytes; ++n)
        out += line(n);
    return out;
}

// The line ends of the shapes of messages among printouts.
enum class Ends { CrLf, Cr, Lf, Mixed };

// The normal capture with patch messages put into its lines as a PBX prints them into a printout:
// one to three in about a third of the lines, of both kinds in any order, at the line's start, at
// its end or after any of its blanks, numbers of four digits that come again now and then; then
// its line ends made CR only, LF only, or a mixture of CR LF, CR, LF and lost ones (nothing, or a
// blank, where the line end was).
QByteArray MixedMessages(qint64 bytes, Ends ends) {
    std::mt19937 random(20061207);
    auto pick = [&](unsigned n) { return unsigned(random() % n); };
    const QByteArray capture = NoisyCapture(bytes, true);
    QByteArray out;
    out.reserve(bytes + bytes / 4);
    for (qsizetype from = 0; from < capture.size() && out.size() < bytes;) {
        qsizetype end = capture.indexOf("\r\n", from);
        if (end < 0)
            end = capture.size();
        QByteArray line = capture.mid(from, end - from);
        from = end + 2;
        if (pick(3) == 0)
            for (unsigned m = 1 + pick(3); m > 0; --m) {
                const QByteArray message = "PATCH " + number(pick(10'000), 4) + (pick(2) ? " INSERTED" : " REMOVED");
                const qsizetype blank = line.indexOf(' ', pick(unsigned(line.size()) + 1));
                switch (pick(3)) {
                case 0:
                    line.prepend(message + ' ');
                    break;
                case 1:
                    line += ' ' + message;
                    break;
                default:
                    line.insert(blank < 0 ? line.size() : blank, ' ' + message);
                }
            }
        out += line;
        static const char *const kMixed[] = {"\r\n", "\r\n", "\r", "\n", "", " "};
        switch (ends) {
        case Ends::CrLf:
            out += "\r\n";
            break;
        case Ends::Cr:
            out += '\r';
            break;
        case Ends::Lf:
            out += '\n';
            break;
        case Ends::Mixed:
            out += kMixed[pick(6)];
        }
    }
    return out;
}

// Each shape and its kind: what a PBX prints (its patch messages, one or several to a line,
// among printouts, with any line ends), or a shape made for the patch removal's hard cases.
struct ShapeKind {
    const char *name;
    CleanShapeKind kind;
};
constexpr CleanShapeKind kPbx = CleanShapeKind::Pbx, kOther = CleanShapeKind::Other;
constexpr ShapeKind kShapes[] = {
    {"normal", kPbx},        {"distinct", kPbx},      {"noends", kPbx},        {"longlines", kPbx},
    {"cronly", kOther},      {"parity", kPbx},        {"bug", kPbx},           {"pathwords", kPbx},
    {"barepats", kOther},    {"perline", kPbx},       {"removedline", kPbx},   {"spacedpats", kOther},
    {"tenmessages", kPbx},   {"patsonly", kOther},    {"bothkinds", kPbx},     {"growingtail", kPbx},
    {"crmessages", kPbx},    {"packed", kPbx},        {"formed", kOther},      {"longmessages", kPbx},
    {"pathperline", kPbx},   {"insertedline", kPbx},  {"samerun", kOther},     {"farpats", kOther},
    {"farpair", kOther},     {"manypats", kOther},    {"middlepats", kOther},  {"innerpats", kOther},
    {"shiftingpats", kOther}, {"deeppats", kOther},   {"lostlastpat", kOther}, {"stalespans", kOther},
    {"joinsfirst", kOther},  {"joinedpat", kOther},   {"wordsbefore", kOther}, {"mixedlines", kPbx},
    {"mixedcr", kPbx},       {"mixedlf", kPbx},       {"mixedends", kPbx},     {"barewords", kOther},
    {"insertedwords", kOther}, {"patsbefore", kOther}, {"hundredpats", kOther}, {"longerpats", kOther},
    {"gluedline", kOther},
};

}  // namespace

QStringList CleanShapeNames() {
    QStringList names;
    for (const ShapeKind &s : kShapes)
        names << QLatin1String(s.name);
    return names;
}

CleanShapeKind KindOfCleanShape(const QString &name) {
    for (const ShapeKind &s : kShapes)
        if (name == QLatin1String(s.name))
            return s.kind;
    return kOther;
}

QByteArray DistinctPatchLine(qint64 bytes, int fill) {
    QByteArray line;
    line.reserve(bytes + 128);
    const QByteArray yy = QByteArray(fill, 'y');
    for (int n = 0; line.size() < bytes; ++n)
        line += "PATCH 0815 REMOVED " + QByteArray::number(n).rightJustified(8, '0') + ' ' + yy + " PATCH 1234 INSERTED " +
                yy + ' ';
    return line;
}

QByteArray CleanShape(const QString &name, qint64 bytes) {
    if (name == QLatin1String("normal"))
        return NoisyCapture(bytes, false);
    if (name == QLatin1String("distinct"))  // a short head, the line, a short tail
        return "REQ  PRT\r\n" + DistinctPatchLine(bytes - 32) + "\r\nREQ  END\r\n>\r\n";
    if (name == QLatin1String("noends")) {  // the line ends lost: one line
        QByteArray raw = NoisyCapture(bytes, true);
        raw.replace("\r\n", " ");
        raw.replace('\r', ' ');
        raw.replace('\n', ' ');
        return raw;
    }
    if (name == QLatin1String("longlines")) {  // the capture's lines joined into lines of about 70 KB
        const QByteArray raw = NoisyCapture(bytes, true);
        QByteArray out;
        out.reserve(raw.size());
        qsizetype from = 0;
        while (from < raw.size()) {
            qsizetype end = raw.indexOf("\r\n", std::min<qsizetype>(raw.size(), from + 70'000));
            if (end < 0)
                end = raw.size();
            QByteArray part = raw.mid(from, end - from);
            part.replace("\r\n", "  ");
            out += part + "\r\n";
            from = end + 2;
        }
        return out;
    }
    if (name == QLatin1String("cronly"))
        return QByteArray(bytes, '\r');
    if (name == QLatin1String("parity")) {  // a patch message every other line, line ends LF with the parity bit
        QByteArray raw = NoisyCapture(bytes, true, 2, true);
        raw.replace("\r\n", "\x8A");
        return raw;
    }
    if (name == QLatin1String("bug")) {  // BUG messages: short ones, and lines of 10 KB ending in ":"
        const QByteArray shortBug = "BUG4001 0000ABCD 0000EF01 TN 004 0 00 01\r\nROW 1\r\n";
        const QByteArray longBug = "BUG1234 " + QByteArray("0000ABCD ").repeated(1'100) + ":\r\nROW 2\r\n";
        QByteArray out = "REQ  PRT\r\n";
        out.reserve(bytes + longBug.size());
        for (int n = 0; out.size() < bytes; ++n)
            out += n % 100 == 99 ? longBug : shortBug;
        return out + "END\r\n";
    }
    if (name == QLatin1String("pathwords")) {  // line ends lost, a PATH word after each distinct message
        QByteArray line = "REQ  PRT\r\n";
        line.reserve(bytes + 64);
        for (int n = 0; line.size() < bytes - 16; ++n)
            line += "PATCH " + QByteArray::number(n % 10'000).rightJustified(4, '0') + " REMOVED " +
                    QByteArray::number(n).rightJustified(8, '0') + " LD 22 PATH 3 PRT ";
        return line + "\r\nREQ  END\r\n>\r\n";
    }
    if (name == QLatin1String("barepats")) {  // a line of PAT words with no message, then a message a line
        const qint64 half = bytes / 2;
        QByteArray out = QByteArray("PAT ").repeated(half / 4) + "\r\n";
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "PATCH " + QByteArray::number(n % 10'000).rightJustified(4, '0') + " INSERTED yy PATCH " +
                   QByteArray::number((n + 1) % 10'000).rightJustified(4, '0') + " REMOVED\r\n";
        return out;
    }
    if (name == QLatin1String("perline")) {  // one distinct message a line, nothing else
        QByteArray out;
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "PATCH " + number(n, 7) + " INSERTED\r\n";
        return out;
    }
    if (name == QLatin1String("removedline"))  // a line of distinct REMOVED messages ending in one INSERTED, then a line per message
        return MessagesLineThenLines(bytes / 2 / 24, "REMOVED", "INSERTED");
    if (name == QLatin1String("spacedpats")) {  // a line of PAT words 100 bytes apart, then lines of messages
        QByteArray out = ("PAT " + QByteArray(96, 'x')).repeated(int(bytes / 2 / 100)) + "\r\n";
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "ROW " + number(n, 7) + " PATCH " + number(n, 7) + (n % 2 ? " INSERTED" : " REMOVED") + " END\r\n";
        return out;
    }
    if (name == QLatin1String("tenmessages")) {  // lines of the same ten messages
        QByteArray out;
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "PATCH " + number(n % 10, 4) + (n % 3 ? " INSERTED" : " REMOVED") + "\r\n";
        return out;
    }
    if (name == QLatin1String("patsonly"))  // a line of PAT words with no message
        return "REQ  PRT\r\n" + QByteArray("PAT ").repeated(int(bytes / 4)) + "\r\nREQ  END\r\n";
    if (name == QLatin1String("bothkinds")) {  // lines of several messages of both kinds, data between
        QByteArray out;
        out.reserve(bytes + 128);
        for (int n = 0; out.size() < bytes; ++n)
            out += "TN " + number(n, 5) + " PATCH " + number(n, 7) + " REMOVED X PATCH " + number(n + 1, 7) +
                   " INSERTED Y PATCH " + number(n % 50, 7) + " REMOVED Z\r\n";
        return out;
    }
    if (name == QLatin1String("growingtail")) {  // data before and after each message: what is left moves up line by line
        QByteArray out = "REQ  PRT\r\n";
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "A" + number(n, 6) + " PATCH " + number(n, 7) + (n % 2 ? " INSERTED" : " REMOVED") + " B\r\n";
        return out;
    }
    if (name == QLatin1String("crmessages")) {  // line ends of a CR alone, a distinct message on every line
        QByteArray out;
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "ROW " + number(n % 1000, 3) + " PATCH " + number(n, 7) + (n % 2 ? " INSERTED" : " REMOVED") + " END\r";
        return out;
    }
    if (name == QLatin1String("packed")) {  // lines of two or three messages of both kinds, nothing between them
        QByteArray out;
        out.reserve(bytes + 96);
        for (int n = 0; out.size() < bytes; ++n) {
            out += "PATCH " + number(n, 7) + " INSERTEDPATCH " + number(n + 1, 7) + " REMOVED";
            if (n % 2)
                out += "PATCH " + number(n % 100, 7) + (n % 4 == 1 ? " INSERTED" : " REMOVED");
            out += "\r\n";
        }
        return out;
    }
    if (name == QLatin1String("formed")) {  // messages that a removal or a join makes
        // "A PAT n REPAT m INSERTEDMOVED" becomes "A PAT n REMOVED" once the line after it has
        // taken "PAT m INSERTED" away; "ROW PA" and "T n INSERTED ..." become "ROW PAT n INSERTED"
        // once the second line gives its rest to the first.
        QByteArray out;
        out.reserve(bytes + 96);
        for (int n = 0; out.size() < bytes; ++n) {
            if (n % 2)
                out += "A PAT " + number(n, 7) + " REPAT " + number(n + 1, 7) + " INSERTEDMOVED\r\nPAT " + number(n + 1, 7) +
                       " INSERTED\r\n";
            else
                out += "ROW PA\r\nT " + number(n, 7) + " INSERTED PATCH " + number(n, 7) + " REMOVED\r\n";
        }
        return out;
    }
    if (name == QLatin1String("longmessages")) {  // lines of about 70 KB made of distinct messages, data between
        QByteArray out;
        out.reserve(bytes + 128);
        qsizetype lineStart = 0;
        for (int n = 0; out.size() < bytes; ++n) {
            out += "PATCH " + number(n, 7) + (n % 2 ? " INSERTED " : " REMOVED ") + number(n % 100, 2) + ' ';
            if (out.size() - lineStart >= 70'000 || out.size() >= bytes) {
                out += "\r\n";
                lineStart = out.size();
            }
        }
        return out;
    }
    if (name == QLatin1String("pathperline")) {  // a PATH word before each line's message: the message's text begins there
        QByteArray out;
        out.reserve(bytes + 64);
        for (int n = 0; out.size() < bytes; ++n)
            out += "PATH " + QByteArray::number(n % 10) + " PATCH " + number(n, 7) + (n % 3 ? " INSERTED" : " REMOVED") + "\r\n";
        return out;
    }
    if (name == QLatin1String("insertedline"))  // a line of distinct INSERTED messages ending in one REMOVED, then a line per message
        return MessagesLineThenLines(bytes / 2 / 25, "INSERTED", "REMOVED");
    if (name == QLatin1String("samerun")) {  // one message again and again with nothing between, then on a line of its own
        const QByteArray message = "PATCH 0001 INSERTED";
        const int copies = int(std::max<qint64>(1, (bytes - 64) / message.size()));
        return "REQ  PRT\r\nA PATCH 0002 " + message.repeated(copies) + "PATCH 0003 REMOVED B\r\n" + message + "\r\nREQ  END\r\n";
    }
    const QByteArray y1000(1000, 'y'), y300(300, 'y'), y200(200, 'y');
    if (name == QLatin1String("farpats"))  // lines of three PATs, the first 1 KB before the others, the same but for the first
        return NumberedLines(bytes, [&](int n) { return "PATCH " + number(n, 7) + ' ' + y1000 + " PATCH 2 PATCH 3 INSERTED\r\n"; });
    if (name == QLatin1String("farpair"))  // lines of two PATs 1 KB apart, the same but for the first
        return NumberedLines(bytes, [&](int n) { return "PATCH " + number(n, 7) + ' ' + y1000 + " PATCH 3 INSERTED\r\n"; });
    if (name == QLatin1String("manypats"))  // lines of 3 to 12 PATs, 300 bytes before the last ones, all the same but for the first
        return NumberedLines(bytes, [&](int n) {
            return "PATCH " + number(n, 7) + ' ' + y300 + QByteArray(" PATCH 2").repeated(1 + n % 10) + " PATCH 3 INSERTED\r\n";
        });
    if (name == QLatin1String("middlepats"))  // lines of four PATs 300 bytes apart, the same but for the second
        return NumberedLines(bytes, [&](int n) { return "PATCH 0001 " + y300 + " PATCH " + number(n, 7) + ' ' + y300 + " PATCH 2 PATCH 3 INSERTED\r\n"; });
    if (name == QLatin1String("innerpats"))  // each message of three PATs also inside a line's message of four
        return NumberedLines(bytes, [&](int n) {
            const QByteArray inner = "PATCH " + number(n, 7) + ' ' + y200 + " PATCH 2 PATCH 3 INSERTED\r\n";
            return "PATCH 0009 " + y200 + ' ' + inner + inner;
        });
    if (name == QLatin1String("shiftingpats")) {
        // A line of REMOVED messages before one INSERTED, then lines of a message of three PATs
        // with that INSERTED's last two, each followed by a line with one of the REMOVED messages:
        // every call takes one from the first line's stretch.
        QByteArray out = "PATCH 0000000 ";
        out.reserve(bytes + 1100);
        const qint64 count = bytes / 2 / 1100;
        for (qint64 n = 0; n < count; ++n)
            out += "PATCH " + number(n, 7) + " REMOVED ";
        out += "PATCH 2 PATCH 3 INSERTED\r\n";
        const QByteArray filler(1000, 'y');
        for (qint64 n = 0; out.size() < bytes; ++n)
            out += "PATCH " + number(n, 7) + ' ' + filler + " PATCH 2 PATCH 3 INSERTED\r\nPATCH " + number(n % std::max<qint64>(count, 1), 7) +
                   " REMOVED\r\n";
        return out;
    }
    if (name == QLatin1String("deeppats")) {
        // A line whose INSERTED has a long text before its first PAT and k REMOVED messages after,
        // then, for each of them from the last, a text that is the line's but for its first PAT,
        // and the REMOVED message: each call's text reaches back to the long text of the first
        // line, which loses a REMOVED message at each call.
        const int k = std::max(1, int(std::sqrt(double(bytes)) / 8));
        QByteArray removed;
        for (int i = 1; i <= k; ++i)
            removed += "PATCH " + number(i, 7) + " REMOVED ";
        QByteArray tail;  // the texts for the last REMOVED message come last
        for (int i = 1; i <= k; ++i)
            tail += "PATCH 9999999 " + removed.left(24 * i) + QByteArray(k - i, ' ') + "PATCH 2 PATCH 3 INSERTED\r\nPATCH " + number(i, 7) +
                    " REMOVED\r\n";
        const qint64 filler = std::max<qint64>(64, bytes - tail.size() - removed.size() - 48);
        return "PATCH 0000000 " + QByteArray(filler, 'y') + ' ' + removed + "PATCH 2 PATCH 3 INSERTED\r\n" + tail;
    }
    if (name == QLatin1String("lostlastpat")) {
        // A first line whose INSERTED has a long text after its first PAT, then a PAT nested k
        // deep ("PA" + "PATCH k REMOVED" + "TCH k-1 REMOVED", and so on) before it: each call
        // takes the innermost REMOVED message, whose PAT is the INSERTED's last, and a new last
        // PAT forms where the piece around it meets. Eight short copies of that INSERTED follow
        // on the line. Then, for each call from the last, a text of two PATs whose span from its
        // last PAT is the INSERTED's at that call, with the same 64 bytes before, and the call's
        // REMOVED message: each call's text reaches back over the long text again.
        const int k = std::max(1, int(std::sqrt(double(bytes) / 21)));
        auto nest = [&](int depth) {  // the PAT nested `depth` deep and the INSERTED after it
            QByteArray out = QByteArray("PA").repeated(depth - 1) + "PATCH " + number(depth, 7) + " REMOVED";
            for (int i = depth - 1; i >= 1; --i)
                out += "TCH " + number(i, 7) + " REMOVED";
            return out + " INSERTED";
        };
        const QByteArray y64(64, 'y');
        QByteArray tail;
        for (int c = k; c >= 1; --c)
            tail += "PATCH " + number(1000000 + c, 7) + ' ' + y64 + nest(k - c + 1) + "\r\nPATCH " + number(k - c + 1, 7) + " REMOVED\r\n";
        const QByteArray copy = " PATCH 0000000 " + y64 + nest(k);
        const qint64 filler = std::max<qint64>(64, bytes - tail.size() - 9 * copy.size() - 16);
        return "PATCH 0000000 " + QByteArray(filler, 'y') + nest(k) + copy.repeated(8) + "\r\n" + tail;
    }
    if (name == QLatin1String("stalespans")) {
        // Lines whose INSERTED ends the same way after a REMOVED message of their own before its
        // last PAT, then, for each line from the last, a text of two PATs that ends that way and
        // the line's REMOVED message: each call looks the INSERTEDs up by their span from the PAT
        // before their last one right after another of them lost what stood before its last PAT.
        const qint64 count = std::max<qint64>(1, bytes / 2 / 54);
        QByteArray out;
        out.reserve(bytes + 128);
        for (qint64 n = 0; n < count; ++n)
            out += "A PATCH 1 PATCH " + number(n, 7) + " REMOVED X PATCH 2 INSERTED B\r\n";
        for (qint64 n = 0; out.size() < bytes; ++n)
            out += "PATCH " + number(9000000 + n, 7) + " PATCH 2 INSERTED\r\nPATCH " + number(n % count, 7) + " REMOVED\r\n";
        return out;
    }
    if (name == QLatin1String("joinsfirst")) {
        // A first line of REMOVED words without a PAT, ending in "REMOV", then lines k = 1, 2, ...
        // of "ED", the texts 1 to k and "REMOV": call c takes text c from every line, so that line
        // c, then second, joins the first, where a REMOVED forms at each join; the first line's
        // words are as many as the bytes of the other lines.
        const int k = std::max(1, int(std::sqrt(double(bytes) / 22)));
        QByteArray lines;
        for (int c = 1; c <= k; ++c) {
            lines += "ED ";
            for (int i = 1; i <= c; ++i)
                lines += "PATCH " + number(i, 7) + " REMOVED ";
            lines += "REMOV\r\n";
        }
        const qint64 words = std::max<qint64>(1, (bytes - lines.size() - 16) / 8);
        return "X " + QByteArray("REMOVED ").repeated(words) + "REMOV\r\n" + lines;
    }
    if (name == QLatin1String("joinedpat")) {
        // Lines of a REMOVED message each, the last with a PAT of no message after it, then the
        // messages on lines of their own: each call takes the last line's message, and that line,
        // with all those that joined it, joins the line before, whose message the next call takes:
        // the group's next PAT is then the one behind all that the lines before left.
        const qint64 count = std::max<qint64>(1, bytes / 2 / 24);
        QByteArray out;
        out.reserve(bytes + 64);
        for (qint64 n = 0; n < count; ++n)
            out += "A PATCH " + number(n, 7) + " REMOVED B" + (n + 1 == count ? " PATCH 9 X" : "") + "\r\n";
        for (qint64 n = 0; n < count; ++n)
            out += "PATCH " + number(n, 7) + " REMOVED\r\n";
        return out;
    }
    if (name == QLatin1String("wordsbefore")) {
        // A line of REMOVED words with no PAT before them, then INSERTED messages that the calls
        // take one by one, the first left first.
        const qint64 count = std::max<qint64>(1, bytes / 2 / 23);
        QByteArray out = "REQ  PRT\r\n" + QByteArray("REMOVED ").repeated(bytes / 2 / 8);
        out.reserve(bytes + 64);
        for (qint64 n = 0; n < count; ++n)
            out += "PATCH " + number(n, 7) + " INSERTED ";
        return out + "\r\n";
    }
    if (name == QLatin1String("mixedlines"))
        return MixedMessages(bytes, Ends::CrLf);
    if (name == QLatin1String("mixedcr"))
        return MixedMessages(bytes, Ends::Cr);
    if (name == QLatin1String("mixedlf"))
        return MixedMessages(bytes, Ends::Lf);
    if (name == QLatin1String("mixedends"))
        return MixedMessages(bytes, Ends::Mixed);
    if (name == QLatin1String("barewords"))  // messages of both kinds, each with a REMOVED word after it, two line ends in three lost
        return NumberedLines(bytes, [&](int n) {
            return "PATCH " + number(n, 7) + (n % 2 ? " INSERTED" : " REMOVED") + " REMOVED" + (n % 3 == 2 ? "\r\n" : " ");
        });
    if (name == QLatin1String("insertedwords"))  // lines of an INSERTED message followed by twenty REMOVED words
        return NumberedLines(bytes, [&](int n) { return "PATCH " + number(n, 7) + " INSERTED" + QByteArray(" REMOVED").repeated(20) + "\r\n"; });
    if (name == QLatin1String("patsbefore"))  // lines alike of twenty PATs, twenty REMOVED messages and one INSERTED
        return NumberedLines(bytes, [&](int n) {
            QByteArray line = QByteArray("PAT ").repeated(20);
            for (int m = 0; m < 20; ++m)
                line += "PATCH " + number(qint64(n) * 20 + m, 7) + " REMOVED ";
            return line + "PATCH " + number(n, 7) + " INSERTED\r\n";
        });
    if (name == QLatin1String("hundredpats"))  // lines of a hundred PATs before an INSERTED message
        return NumberedLines(bytes, [&](int n) { return QByteArray("PAT ").repeated(100) + "PATCH " + number(n, 7) + " INSERTED\r\n"; });
    if (name == QLatin1String("longerpats"))  // the same, each line's run of PATs one longer than the last's
        return NumberedLines(bytes, [&](int n) { return QByteArray("PAT ").repeated(n + 1) + "PATCH " + number(n, 7) + " INSERTED\r\n"; });
    if (name == QLatin1String("gluedline")) {
        // A first line, then a line of glued messages of both kinds, PATREMOVED again and again
        // with PATCH 77 INSERTED among them, under a kilobyte; then the normal capture.
        QByteArray glued;
        for (const int k : {2, 1, 3, 1, 4, 2, 5, 1, 6, 3, 7, 2})
            glued += QByteArray("PATREMOVED").repeated(k) + "PATCH 77 INSERTED";
        QByteArray out = "REQ  PRT\r\n" + glued + "PATREMOVEDPATREMOVED\r\n";
        if (bytes > out.size())
            out += NoisyCapture(bytes - out.size(), false);
        return out;
    }
    return {};
}

}  // namespace loggen
