// Splitting, checking and applying the command line.
#include "shell/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

namespace modTools {

namespace {

const QString kLoadSwitch = QStringLiteral("/l");
const QString kExtractSwitch = QStringLiteral("/x");
const QString kDevelopmentSwitch = QStringLiteral("/dvpt");

// Section and keys of the serial settings that /x stores; the connection window reads them.
using settingskeys::kProperties;

bool IsSeparator(QChar c) { return c == u' ' || c == u'\t'; }

// True when one of the switches starts at position pos of the text and is followed by a separator
// or the end of the text.
bool SwitchStartsAt(QStringView text, qsizetype pos) {
    for (const QString &sw : {kLoadSwitch, kExtractSwitch, kDevelopmentSwitch}) {
        if (text.mid(pos).startsWith(sw)) {
            const qsizetype after = pos + sw.size();
            if (after == text.size() || IsSeparator(text.at(after)))
                return true;
        }
    }
    return false;
}

// The number of /x parameters: the words after position i up to the next switch or the end.
int CountParameters(const QStringList &words, int i) {
    int count = 0;
    for (int j = i + 1; j < words.size() && !IsCommandLineSwitch(words.at(j)); ++j)
        ++count;
    return count;
}


bool InRange(const QString &word, double low, double high) {
    const double value = vb::CDbl(word);
    return value >= low && value <= high;
}

// The fault of the /x parameters starting at position first, or nullopt when they are valid.
// The PARITY word is lower-cased in the list.
std::optional<QString> CheckPortParameters(QStringList &words, int first, int count) {
    const QString &comPort = words.at(first);
    if (!vb::IsNumeric(comPort))
        return QStringLiteral("COM port must be a numeric value");
    if (!InRange(comPort, 1, 20))
        return QStringLiteral("COM port must be in the range 1-20");
    if (count == 1)
        return std::nullopt;

    static const QStringList kRates{QStringLiteral("300"),  QStringLiteral("600"),  QStringLiteral("1200"),
                                    QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                                    QStringLiteral("19200")};
    if (!kRates.contains(words.at(first + 1)))
        return QStringLiteral("Invalid Baud rate");
    if (count == 2)
        return std::nullopt;

    const QString &dataBits = words.at(first + 2);
    if (!vb::IsNumeric(dataBits))
        return QStringLiteral("Data bit must be a numeric value");
    if (!InRange(dataBits, 5, 8))
        return QStringLiteral("Data bit must be 5, 6, 7 or 8");

    QString &parity = words[first + 3];
    parity = vb::LCase(parity);
    static const QStringList kParities{QStringLiteral("n"), QStringLiteral("o"), QStringLiteral("e"),
                                       QStringLiteral("m"), QStringLiteral("s")};
    if (!kParities.contains(parity))
        return QStringLiteral("Invalid Parity - Parity must be n,o,e,m or s");

    static const QStringList kStopBits{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    if (!kStopBits.contains(words.at(first + 4)))
        return QStringLiteral("Invalid Stop bit - Stop bit must be 1, 1.5 or 2");
    return std::nullopt;
}

// The first fault of the word list, or nullopt when it is valid.
std::optional<QString> FirstFault(QStringList &words) {
    const int n = static_cast<int>(words.size()) - 1;
    if (n >= 1 && !IsCommandLineSwitch(words.at(1)))
        return words.at(1) + QStringLiteral(" is not a valid switch");

    int i = 1;
    while (i <= n) {
        const QString word = words.at(i);
        if (!word.startsWith(u'/')) {
            ++i;  // a word after one already dealt with: passed over
            continue;
        }
        if (word == kLoadSwitch) {
            if (i == n || IsCommandLineSwitch(words.at(i + 1)))
                return word + QStringLiteral(" must have an argument");
            // The name taken literally; a folder, a named pipe or a device is not what the switch
            // loads.
            const platform::EntryKind kind = platform::EntryKindOf(words.at(i + 1));
            if (kind == platform::EntryKind::Missing)
                return words.at(i + 1) + QStringLiteral(" does not exist");
            if (kind != platform::EntryKind::File)
                return words.at(i + 1) + u' ' + platform::IsNotText(kind, QStringLiteral("a LOG file"));
            i += 2;
        } else if (word == kExtractSwitch) {
            if (i == n || IsCommandLineSwitch(words.at(i + 1)))
                return word + QStringLiteral(" must have an argument");
            const int count = CountParameters(words, i);
            if (count != 1 && count != 2 && count != 5)
                return word + QStringLiteral(" has an incorrect number of arguments");
            if (auto fault = CheckPortParameters(words, i + 1, count))
                return fault;
            i += 1 + count;
        } else if (word == kDevelopmentSwitch) {
            ++i;
        } else {
            return word + QStringLiteral(" is not a valid switch");
        }
    }
    return std::nullopt;
}

QString ErrorBoxText(const QString &fault) {
    return QStringLiteral("Command Line Error:\r") + fault + QStringLiteral("\r\rValid commands are: \r") + UsageLines(u'\r');
}

}  // namespace

QString ProgramName() {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QStringLiteral("trelvane") : name;
}

QString UsageLines(QChar lineEnd) {
    const QString program = ProgramName();
    return program + QStringLiteral(" [/l Filename]") + lineEnd + program +
           QStringLiteral(" [/x COMPORT] [RATE] [DATABIT PARITY STOPBIT]") + lineEnd;
}

bool AsksForUsage(const QStringList &arguments) {
    return arguments.size() == 1 &&
           (arguments.front() == u"--help" || arguments.front() == u"-h" || arguments.front() == u"/?");
}

QString NoArgumentMarker() { return QStringLiteral("NOARGUMENT"); }

QString CommandLineText(const QStringList &arguments) { return arguments.join(u' '); }

QString CommandLineFile(const QStringList &arguments) {
    const QStringList words = SplitCommandLine(CommandLineText(arguments));
    QString file;
    for (qsizetype i = 1; i + 1 < words.size(); ++i)
        if (words.at(i) == kLoadSwitch && !IsCommandLineSwitch(words.at(i + 1)))
            file = words.at(i + 1);
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

bool IsCommandLineSwitch(QStringView word) {
    return word == kLoadSwitch || word == kExtractSwitch || word == kDevelopmentSwitch;
}

QStringList SplitCommandLine(const QString &commandLine, int maxWords) {
    const QString text = vb::Trim(vb::Replace(commandLine, u"  ", u" "));
    QStringList words{QString()};
    if (text.isEmpty()) {
        words[0] = NoArgumentMarker();
        return words;
    }

    qsizetype current = 0;   // the word being built, or the last one ended
    bool inWord = false;
    QString lastSwitch;      // the last switch that has been ended
    auto endWord = [&] {
        inWord = false;
        if (IsCommandLineSwitch(words.at(current)))
            lastSwitch = words.at(current);
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsSeparator(c)) {
            // A switch ends at a separator; so does any word before a switch, and any word at all
            // unless it is the file name after /l.
            if (IsCommandLineSwitch(words.at(current)) || SwitchStartsAt(text, i + 1) || lastSwitch != kLoadSwitch) {
                endWord();
                continue;
            }
            if (i == text.size() - 1)
                break;  // a trailing separator is not part of the file name
        }
        if (!inWord) {
            if (current == maxWords)
                break;  // the rest of the text is ignored
            words.append(QString());
            ++current;
            inWord = true;
        }
        words[current].append(c);
    }
    return words;
}

bool ValidateCommandLine(const LoadState &state, QStringList &words) {
    if (words.isEmpty() || words.at(0) == NoArgumentMarker())
        return true;
    try {
        if (auto fault = FirstFault(words))
            throw platform::ComponentError(platform::comperr::kCommandLine, *fault, QStringLiteral("ValidateCommandLine"));
        return true;
    } catch (const platform::ComponentError &e) {
        platform::Prompter::instance().message(ErrorBoxText(e.description()), platform::Buttons::OK,
                                               platform::Icon::Critical, state.env.gsAppTitle);
        words[0] = NoArgumentMarker();
        return false;
    }
}

void ApplyCommandLine(LoadState &state, const QStringList &words) {
    state.control.gStartupAction = 0;
    if (words.isEmpty() || words.at(0) == NoArgumentMarker())
        return;
    const int n = static_cast<int>(words.size()) - 1;
    for (int i = 1; i < n; ++i) {
        const QString &word = words.at(i);
        if (word == kExtractSwitch) {
            const int count = CountParameters(words, i);
            platform::Settings::save(kProperties, settingskeys::properties::kCommPort, words.at(i + 1));
            if (count >= 2)
                platform::Settings::save(kProperties, settingskeys::properties::kBauds, words.at(i + 2));
            if (count == 5) {
                platform::Settings::save(kProperties, settingskeys::properties::kParity, words.at(i + 4));
                platform::Settings::save(kProperties, settingskeys::properties::kDatabits, words.at(i + 3));
                platform::Settings::save(kProperties, settingskeys::properties::kStopbit, words.at(i + 5));
            }
            state.control.gStartupAction = 2;
        } else if (word == kLoadSwitch) {
            // Made absolute now: the title, the reports and the errors file name it wherever the
            // program's current folder is later.
            state.control.gCmdLineFile = QDir::cleanPath(QFileInfo(words.at(i + 1)).absoluteFilePath());
            state.control.gStartupAction = 1;
        }
    }
}

}  // namespace modTools
