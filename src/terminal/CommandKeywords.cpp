// The command keywords of terminal scripts.
#include "terminal/CommandKeywords.h"

#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/Terminal.h"

namespace keywords {

namespace {

// Turns one line of a loaded script into the text to send, filling keywords from the connection,
// the modem settings and the pre-extraction values. Expand compares the upper-cased command with
// one keyword after another; a command that matches none goes out as written, unless it follows a
// LOGI line. State and values are only read. What moves from line to line sits in the caller's
// Counters, so lines must be expanded in running order and once per send, or shelves, units, slots
// and cabinets get out of step.
double releaseNumber(const SystemValues &values) { return vb::Val(values.msPbxRelease.left(2)); }

QString cabinetText(const QString &word, int cabinet, const SystemValues &values) {
    // A refused cabinet yields an empty text, not an error: cabinet 3 on release 23 gives "",
    // cabinet 2 gives "LIDL 2" for IDLE.
    return CabinetAllowed(cabinet, values) ? word + u' ' + QString::number(cabinet) : QString();
}

// Searches on from idcipe for the next entry whose slot is an IPE and leaves the counter behind
// it. With entries "0", "4", "7", a start at 1 and only slot 7 an IPE, entry 1 is passed over, the
// text is "IDC 7" and idcipe ends at 3.
QString ipeSlot(const TerminalState &state, Counters &counters) {
    QString text;
    qsizetype k = counters.idcipe;
    while (k <= state.gaTermIpeSlots.size() - 1) {
        // The entry as a subscript: its nearest whole number.
        const double number = vb::RoundHalfEven(vb::Val(state.gaTermIpeSlots[k]));
        // Tested before the number becomes a subscript. An entry that names no slot ends this
        // search with an empty text, and the increment after the loop still moves past it.
        if (!(number >= 0 && number < static_cast<double>(state.gaTermSlots.size())))
            break;
        const auto slot = vb::NearestWholeOf<qsizetype>(number);
        if (state.gaTermSlots[static_cast<std::size_t>(slot)].SlotType == u"IPE") {
            text = QStringLiteral("IDC ") + state.gaTermIpeSlots[k];
            break;
        }
        ++counters.idcipe;
        ++k;
    }
    ++counters.idcipe;
    return text;
}

QString customerNumber(const TerminalState &state) {
    const auto &matrix = state.gaTermCntMatrix;
    // A lone row counts whatever its Cnt. Among several, exactly one must have a Cnt above 0; none
    // or two give an empty text.
    if (matrix.size() == 1)
        return QString::number(matrix.front().Sets);
    const tCntRow *only = nullptr;
    int qualifying = 0;
    for (const tCntRow &row : matrix) {
        if (row.Cnt > 0) {
            ++qualifying;
            only = &row;
        }
    }
    return qualifying == 1 ? QString::number(only->Sets) : QString();
}

}  // namespace

const QString &At(const QStringList &list, qsizetype index) {
    if (index < 0 || index >= list.size())
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    return list[index];
}

bool CabinetAllowed(int cabinet, const SystemValues &values) {
    if (cabinet == 1 || cabinet == 2)
        return true;
    return (cabinet == 3 || cabinet == 4) && releaseNumber(values) >= 24 && vb::Val(values.msMachineType) == 21;
}

QString Expand(const TerminalState &state, const SystemValues &values, int line, Counters &counters) {
    const QString &command = At(state.gCommands, line);
    const QString key = command.toUpper();
    const tModemSettings &modem = state.gModemSettings;
    const tConnection &connection = state.gConnection;
    if (key == u"DIALPREF")
        return vb::Trim(modem.DialPrefix) + vb::Trim(WithoutControls(connection.PhoneOrHost));
    if (key == u"INITMODEM")
        return vb::Trim(modem.InitString);
    if (key == u"HANGUPPRE")
        return vb::Trim(modem.HangupPrefix);
    if (key == u"HANGUPSUF")
        return vb::Trim(modem.HangupSuffix);
    if (key == u"LOGI")
        return vb::Trim(command) + u' ' + WithoutControls(connection.PbxUser);
    // The counter has already moved on when At raises the subscript error.
    if (key == u"IDCS")
        return command + u' ' + At(state.gaTermIpeShelves, counters.idcs++);
    if (key == u"IDCUNCONFIG") {
        const QString unit = state.gaTermUnconfigUnits(1, counters.idc);
        ++counters.idc;
        return QStringLiteral("IDC ") + unit;
    }
    if (key == u"IDCFORIPE")
        return ipeSlot(state, counters);
    if (key == u"UNCONFIG")
        return releaseNumber(values) >= 19 ? QStringLiteral("LUVU") : QStringLiteral("LUU");
    if (key == u"EQUIPMENT")
        return releaseNumber(values) >= 19 ? QStringLiteral("CEQU") : QStringLiteral("CFN");
    if (key == u"SERVERUSER")
        return vb::Trim(WithoutControls(connection.ServerUser));
    if (key == u"SERVERPWD")
        return vb::Trim(WithoutControls(connection.ServerPwd));
    if (key == u"IDLE")
        return cabinetText(QStringLiteral("LIDL"), counters.cabinet, values);
    if (key == u"DISABLED")
        return cabinetText(QStringLiteral("LDIS"), counters.cabinet, values);
    if (key == u"BUSY") {
        const QString text = cabinetText(QStringLiteral("LBSY"), counters.cabinet, values);
        // Only BUSY moves the cabinet on, even when the cabinet was refused; an IDLE or DISABLED
        // expanded after it names the next cabinet.
        ++counters.cabinet;
        return text;
    }
    if (key == u"VISITORS")
        return state.gbMsmnUnrestricted ? QStringLiteral("VSIT") : QStringLiteral(" ");
    if (key == u"CUSTNO")
        return customerNumber(state);
    if (key == u"LISTSET") {
        // Converted before the release is looked at, so an empty flag raises the type mismatch
        // even on a release below 19.
        const bool flagged = vb::CBool(values.msTermLoopFlagged);
        return vb::Val(values.msPbxRelease) >= 19 && values.msGenericSuffix != u"21" && flagged ? QStringLiteral("LST")
                                                                                                 : QStringLiteral("END");
    }
    // The line after LOGI is replaced by the password whatever its own text, but only when that
    // text is no keyword, since the keyword tests come first.
    if (line >= 1 && At(state.gCommands, line - 1).toUpper() == u"LOGI")
        return vb::Trim(WithoutControls(connection.PbxPwd));
    return command;
}

// Case matters here, unlike in Expand: "or ..." is a marker, "OR END" is not.
bool IsMarkerLine(const QString &command) {
    return command.contains(QStringLiteral("or")) &&
           (command.contains(QStringLiteral("end")) || command.contains(QStringLiteral("...")));
}

bool IsModemCommand(const QString &command) {
    const QString key = command.toUpper();
    return key == u"DIALPREF" || key == u"INITMODEM" || key == u"HANGUPPRE" || key == u"HANGUPSUF" ||
           vb::Trim(key).startsWith(QStringLiteral("AT"));
}

QString WithoutControls(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7f && !(ch.unicode() >= 0x80 && ch.unicode() < 0xa0))
            out += ch;
    }
    return out;
}

}  // namespace keywords
