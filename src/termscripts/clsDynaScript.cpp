// The terminal script store, its host menu and the expansion of a script's lines.
#include "termscripts/clsDynaScript.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <cmath>

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsBatch.h"
#include "platform/vb/Conversions.h"
#include "termscripts/modDynaScript.h"

namespace {

platform::Prompter &prompter() { return platform::Prompter::instance(); }

// The failure box of the load and of the menu operations: the error, then what failed.
void ShowFailure(int32_t number, const QString &description, const QString &sentence) {
    prompter().message(QStringLiteral("ERROR#") + QString::number(number) + QStringLiteral(" : ") + description +
                           QLatin1Char('\r') + sentence,
                       platform::Buttons::OK, platform::Icon::Critical, QStringLiteral("Error"));
}

// Runs step; any failure is shown with the sentence.
template <typename Step>
void Guarded(const QString &sentence, Step step) {
    // The step's exceptions end here. A platform::Error is shown with its own number, and any
    // other std::exception is shown as an internal error with its what() text. Callers therefore
    // carry on after a failure, and what the step did before it failed stays done.
    try {
        step();
    } catch (const platform::Error &e) {
        ShowFailure(e.number(), e.description(), sentence);
    } catch (const std::exception &e) {
        ShowFailure(platform::vberr::kInternalError, QString::fromLocal8Bit(e.what()), sentence);
    }
}

// The highest column a script's lines may take: the array's column bound is a 16-bit number.
constexpr int kMaxLineColumn = 32766;

// The column of a key "Line" & i: the number after its first four characters, or -1 when that
// number lies outside the columns an array can hold.
int LineColumn(const QString &key) {
    // Rounding goes to the even neighbour on a half, so "Line7" gives 7 and "Line2.5" gives 2.
    const double value = vb::RoundHalfEven(vb::Val(QStringView(key).mid(4)));
    // The range is tested while the value is still a double, because casting one that does not fit
    // an int is undefined. Both uses in loadDynaArray cope with -1: it cannot raise the width, and
    // the fill skips it.
    if (!std::isfinite(value) || value < 0 || value > kMaxLineColumn)
        return -1;
    return static_cast<int>(value);
}

const QString kEntryPrompt = QStringLiteral("Please, make an entry and click <OK>");

}  // namespace

DynaMenuHost::~DynaMenuHost() = default;

// These pieces make up both the settings layout and the script syntax. Script n lives in section
// "CustomizeCommand" & n, under the keys Name, Line1, Line2 and so on. Within a line, tokens stand
// between "#" signs, as in #CR# or #Ctrl+C#, and "-----" parts the command from the prompt.
// Changing a piece makes scripts already stored unreadable.
clsDynaScript::clsDynaScript(QObject *parent)
    : QObject(parent),
      Separator(QStringLiteral("-----")),
      sMenuName(QStringLiteral("mnuDyna")),
      sDelimiter(QStringLiteral("#")),
      sCRToken(QStringLiteral("CR")),
      sPromptToken(QStringLiteral("Prompt")),
      sEncryptPromptToken(QStringLiteral("EncryptPrompt")),
      sSectionPrefix(QStringLiteral("CustomizeCommand")),
      sNameKey(QStringLiteral("Name")),
      sLineKey(QStringLiteral("Line")),
      sCtrlToken(QStringLiteral("Ctrl+")),
      sCustomField1Token(QStringLiteral("CustomField1")),
      sCustomField2Token(QStringLiteral("CustomField2")) {}

clsDynaScript::~clsDynaScript() = default;

// Section numbers start at 1 while array rows start at 0, so SaveAllScripts writes row r to
// section r + 1.
QString clsDynaScript::sectionName(int n) const { return sSectionPrefix + QString::number(n); }

// ---- queries ----

int16_t clsDynaScript::UBoundMenuArray(int16_t Dimension) const {
    return static_cast<int16_t>(maMenuArray.ubound(Dimension));
}

int16_t clsDynaScript::LBoundMenuArray(int16_t Dimension) const {
    // Called only for the error it raises on a bad dimension or an array without bounds; its
    // result is dropped.
    maMenuArray.ubound(Dimension);   // the same failures as the upper bound
    return 0;
}

// An index outside the array gives an empty string, so callers cannot tell it from an empty cell.
QString clsDynaScript::getMenuItem(int16_t X, int16_t Y) const {
    try {
        return maMenuArray(X, Y);
    } catch (const platform::Error &) {
        return QString();
    }
}

// ---- the store ----

int32_t clsDynaScript::loadDynaArray() {
    // The result is 0 even after a failure, which the user learns of only through the message box.
    Guarded(QStringLiteral("Problem reading the customised menu commands"), [this] {
        QList<QList<QPair<QString, QString>>> sections;
        // Sections without keys are skipped and the rest close up: with sections 1 and 3 stored,
        // they become rows 0 and 1, and the next save writes them as sections 1 and 2.
        for (int n = 1; n <= kMaxScripts; ++n) {
            QList<QPair<QString, QString>> keys = platform::Settings::getAll(sectionName(n));
            if (!keys.isEmpty())
                sections.append(std::move(keys));
        }
        // An empty store gets one section with an empty name, so the array has at least row 0.
        // addMenuDyna recognises that row and adds nothing for it.
        if (sections.isEmpty()) {
            platform::Settings::save(sectionName(1), sNameKey, QString());
            sections.append({{sNameKey, QString()}});
        }
        iScriptCount = static_cast<int16_t>(sections.size());
        // Every row is as wide as the highest line number of any section, so a section whose line
        // numbers have gaps loads whole.
        int lastColumn = 0;
        for (const auto &keys : sections) {
            // The key count without Name is the least width; a higher line number widens it. Name,
            // Line1, Line2 and Line7 give 3 by count but 7 by number, so columns 3 to 6 stay
            // empty.
            lastColumn = std::max(lastColumn, static_cast<int>(keys.size()) - 1);
            for (const auto &[key, value] : keys)
                if (key != sNameKey && key.contains(sLineKey))
                    lastColumn = std::max(lastColumn, LineColumn(key));
        }
        // redim takes upper bounds, not counts. Column 0 holds the name and the lines start at
        // column 1.
        maMenuArray.redim(static_cast<int>(sections.size()) - 1, lastColumn);
        for (int r = 0; r < sections.size(); ++r) {
            for (const auto &[key, value] : sections.at(r)) {
                if (key == sNameKey) {
                    maMenuArray(r, 0) = value;
                } else if (key.contains(sLineKey)) {
                    const int column = LineColumn(key);
                    if (column >= 0)
                        maMenuArray(r, column) = value;
                }
            }
        }
    });
    return 0;
}

void clsDynaScript::SaveAllScripts() {
    const int lastRow = std::min(static_cast<int>(UBoundMenuArray(1)), kMaxScripts - 1);
    const int lastColumn = UBoundMenuArray(2);
    platform::SettingsBatch batch;
    // The old sections are removed before anything is written; otherwise a deleted script, or the
    // tail of a shortened one, would come back at the next load.
    for (int n = 1; n <= kMaxScripts; ++n)
        batch.removeSection(sectionName(n));
    for (int r = 0; r <= lastRow; ++r) {
        const QString section = sectionName(r + 1);
        batch.save(section, sNameKey, maMenuArray(r, 0));
        // Empty cells are not stored, but each line keeps its column number in its key, so gaps
        // survive a save and a reload.
        for (int c = 1; c <= lastColumn; ++c)
            if (!maMenuArray(r, c).isEmpty())
                batch.save(section, sLineKey + QString::number(c), maMenuArray(r, c));
    }
    batch.commit();
}

// ---- the host menu ----

int32_t clsDynaScript::addMenuDyna(DynaMenuHost &vForm) {
    Guarded(QStringLiteral("Problem creating the customised menu"), [this, &vForm] {
        const int lastRow = UBoundMenuArray(1);
        if (lastRow == 0 && maMenuArray(0, 0).isEmpty())
            return;
        // Row r becomes menu element r + 1, because element 0 is the permanent one. It is hidden
        // only after a real element has been added.
        for (int16_t r = 0; r <= lastRow; ++r) {
            vForm.addDynaItem(r + 1, maMenuArray(r, 0));
            vForm.setScriptMenuVisible(true);
            vForm.setDynaItemVisible(0, false);
        }
    });
    return 0;
}

int32_t clsDynaScript::clearMenuDyna(DynaMenuHost &vForm) {
    Guarded(QStringLiteral("Problem refreshing the customised menu"), [&vForm] {
        // Element 0 is shown before the others go, so the menu still has a visible entry while it
        // is emptied.
        vForm.setDynaItemVisible(0, true);
        // dynaItemIndexes returns a list of its own, so removing elements does not disturb the
        // loop.
        for (int index : vForm.dynaItemIndexes())
            if (index != 0)
                vForm.removeDynaItem(index);
        vForm.setScriptMenuVisible(false);
    });
    return 0;
}

// ---- line expansion ----

bool clsDynaScript::read_CommandPromptFromDynaMnu(const QString &strScriptName, QStringList &a_command,
                                                  QStringList &a_commandEnd, QStringList &a_Prompt) {
    // The three lists run in parallel and their element 0 is an unused blank, so script lines
    // count from 1.
    a_command = QStringList{QString()};
    a_commandEnd = QStringList{QString()};
    a_Prompt = QStringList{QString()};
    const int lastRow = UBoundMenuArray(1);
    int row = 0;
    // The comparison is exact and case-sensitive, and the first of two equal names wins.
    while (row <= lastRow && maMenuArray(row, 0) != strScriptName)
        ++row;
    const int lastColumn = UBoundMenuArray(2);
    for (int c = 1; c <= lastColumn; ++c) {
        const QString line = maMenuArray(row, c);   // an unknown name: subscript out of range
        if (line.isEmpty())
            continue;
        a_command.append(QString());
        a_commandEnd.append(QString());
        a_Prompt.append(QString());
        // Empty columns are skipped, so k counts the lines kept: columns 1, 2 and 7 become
        // elements 1, 2 and 3.
        const int k = static_cast<int>(a_command.size()) - 1;
        // The first separator splits the line. "LD 22#CR#-----REQ" has it at 9, which gives the
        // command "LD 22", the ending "vbcr" and the prompt "REQ".
        const qsizetype p = line.indexOf(Separator);
        if (p < 0)
            throw platform::VbError(platform::vberr::kInvalidProcedureCall);
        const QString command = line.left(p);
        // The ending is read from the raw command, because ConvertCommandLine strips the #CR#
        // token.
        a_commandEnd[k] = command.endsWith(sDelimiter + sCRToken + sDelimiter) ? QStringLiteral("vbcr")
                                                                                 : QStringLiteral("[none]");
        // This may open input boxes, so the user is asked for values while the script is being
        // read, in line order. A line that fails to convert yields an empty command and reading
        // goes on.
        a_command[k] = ConvertCommandLine(command, static_cast<int16_t>(k));
        a_Prompt[k] = line.mid(p + Separator.size());
    }
    return true;
}

QString clsDynaScript::ConvertCommandLine(const QString &line, int16_t iLine) {
    QString s = line;
    // The title or key between a token's opening text at p and the next "#"; a token without its
    // closing "#" is a malformed command.
    auto closing = [&s, this](qsizetype from) {
        const qsizetype q = s.indexOf(sDelimiter, from);
        if (q < 0)
            throw platform::VbError(platform::vberr::kInvalidProcedureCall);
        return q;
    };
    try {
        const QString cr = sDelimiter + sCRToken + sDelimiter;
        if (const qsizetype p = s.indexOf(cr); p >= 0)
            s.remove(p, cr.size());

        const QString ctrl = sDelimiter + sCtrlToken;
        // Each pass replaces one token and searches again from the start, since the replacement
        // shifts the text behind it.
        for (qsizetype p = s.indexOf(ctrl); p >= 0; p = s.indexOf(ctrl)) {
            const qsizetype from = p + ctrl.size();
            const qsizetype q = closing(from);
            const QString key = s.mid(from, q - from);
            if (key.isEmpty())
                throw platform::VbError(platform::vberr::kInvalidProcedureCall);
            // Only the first character of the key counts. "C" gives 67 - 65 + 1 = 3, and "A" to
            // "Z" give 1 to 26. A result below 1 is reported and its token is dropped, while the
            // rest of the line is still converted.
            const int code = key.at(0).unicode() - u'A' + 1;
            QString replacement;
            if (code >= 1)
                replacement = QChar(static_cast<char16_t>(code));
            else
                prompter().message(QStringLiteral("Can not convert CTRL + ") + key, platform::Buttons::OK,
                                   platform::Icon::Exclamation, QStringLiteral("Error"));
            s.replace(p, q - p + 1, replacement);
        }

        const QString prompt = sDelimiter + sPromptToken;
        // Only the first such token is asked for. The text up to the closing "#" is the box title,
        // so "#PromptUser#" asks under "User". A box that returns no value leaves an empty string.
        // The leading "#" keeps this search from matching "#EncryptPrompt".
        if (const qsizetype p = s.indexOf(prompt); p >= 0) {
            const qsizetype from = p + prompt.size();
            const qsizetype q = closing(from);
            platform::InputRequest request;
            request.prompt = kEntryPrompt;
            request.title = s.mid(from, q - from);
            s.replace(p, q - p + 1, prompter().input(request).value_or(QString()));
        }

        const QString encrypt = sDelimiter + sEncryptPromptToken;
        if (const qsizetype p = s.indexOf(encrypt); p >= 0) {
            const qsizetype from = p + encrypt.size();
            const qsizetype q = closing(from);
            s.replace(p, q - p + 1, modDynaScript::InputBoxMasked(kEntryPrompt, s.mid(from, q - from)));
        }

        // Every occurrence is replaced here, unlike the prompts. It comes last so that text in the
        // field values is not taken for a Ctrl or prompt token.
        s.replace(sDelimiter + sCustomField1Token + sDelimiter, sCurrentCustomField1);
        s.replace(sDelimiter + sCustomField2Token + sDelimiter, sCurrentCustomField2);
        return s;
    } catch (const platform::Error &e) {
        prompter().message(QStringLiteral("ERROR#") + QString::number(e.number()) + QLatin1Char('\r') +
                               QStringLiteral("Problem reading the command script.") + QLatin1Char('\r') +
                               QStringLiteral("Please, verify the shape of command line ") + QString::number(iLine),
                           platform::Buttons::OK, platform::Icon::Critical, QStringLiteral("Error"));
        return QString();
    }
}
