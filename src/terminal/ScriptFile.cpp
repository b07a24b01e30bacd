// The extraction script file.
#include "terminal/ScriptFile.h"

#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "state/Terminal.h"

namespace scriptfile {

namespace {

// The characters between two TAB positions (0-based; `to` the TAB ending the field). A missing TAB
// is the runtime's invalid argument, as its Mid with a negative length.
QString between(const QString &line, qsizetype from, qsizetype to) {
    // The callers pass the result of indexOf unchecked, and -1 means that the TAB was not found.
    if (to < 0)
        throw platform::VbError(platform::vberr::kInvalidProcedureCall);
    return line.mid(from, to - from);
}

// The four lists grow together, so one index names the same script line in each of them.
void appendEmpty(TerminalState &state) {
    state.gCommands.append(QString());
    state.gPrompts.append(QString());
    state.gCommandEnds.append(QString());
    state.gCommandColumn4.append(QString());
}

// Cuts one script line into the last position of the lists; what was cut before a failure stays.
void storeLine(const QString &line, TerminalState &state) {
    appendEmpty(state);
    const qsizetype last = state.gCommands.size() - 1;
    const qsizetype t1 = line.indexOf(u'\t');
    state.gCommands[last] = vb::Trim(between(line, 0, t1));
    // Each search starts behind the TAB before it. For "LD 22", TAB, ">", TAB, "vbcr", TAB the
    // positions are 5, 7 and 12, which gives the command "LD 22", the prompt ">", the end "vbcr"
    // and an empty fourth field.
    const qsizetype t2 = line.indexOf(u'\t', t1 + 1);
    QString prompt = vb::Trim(between(line, t1 + 1, t2));
    const qsizetype t3 = line.indexOf(u'\t', t2 + 1);
    state.gCommandEnds[last] = vb::Trim(between(line, t2 + 1, t3));
    const qsizetype t4 = line.indexOf(u'\t', t3 + 1);
    // A fourth TAB is optional: with one the field is trimmed and the rest of the line dropped,
    // without one the rest is kept as it stands, blanks included.
    state.gCommandColumn4[last] = t4 >= 0 ? vb::Trim(line.mid(t3 + 1, t4 - t3 - 1)) : line.mid(t3 + 1);
    // Only the first "vblf", in lower case, becomes a line feed.
    const qsizetype lf = prompt.indexOf(QStringLiteral("vblf"));
    if (lf >= 0)
        prompt.replace(lf, 4, QStringLiteral("\n"));
    // Stored last, so a line without its third TAB leaves the command in its list and an empty
    // prompt beside it.
    state.gPrompts[last] = prompt;
}

}  // namespace

QString ScriptFilePath(bool ignoreLineFeed) {
    return platform::Paths::installFile(ignoreLineFeed ? QStringLiteral("Config/TL_SCRIPTNOLF61.TXT")
                                                       : QStringLiteral("Config/TL_SCRIPT61.TXT"));
}

bool ReadSection(const QString &path, const QString &name, TerminalState &state, QString &message) {
    // Reset before the file is opened, so even a failed open leaves no lines of an earlier
    // section. The filler at position 0 makes script lines count from 1, as the runner expects.
    state.gCommands = QStringList{QString()};
    state.gPrompts = QStringList{QString()};
    state.gCommandEnds = QStringList{QString()};
    state.gCommandColumn4 = QStringList{QString()};
    message.clear();
    try {
        vb::TextReader file(path);
        if (file.size() == 0) {
            message = QStringLiteral("Error sending commands");
            return false;
        }
        const QString wanted = vb::Trim(name).toLower();
        // The loop has no end test of its own: when the name is not in the file, only a failing
        // readLine leaves it, and the handler below turns that into the message.
        while (vb::Trim(file.readLine()).toLower() != wanted) {
        }
        QString line = file.readLine();
        for (;;) {
            // Blank lines take no position in the lists and so do not count as commands.
            if (!vb::Trim(line).isEmpty())
                storeLine(line, state);
            line = file.readLine();
            if (line.contains(QStringLiteral("{end}")) || file.atEnd())
                break;
        }
        return true;
    } catch (...) {
        message = QStringLiteral("Error reading commands\r") + platform::Caught().description;
        return false;
    }
}

}  // namespace scriptfile
