// The terminal script store, its host menu and the expansion of a script's lines.
#include "termscripts/clsDynaScript.h"

#include "platform/Errors.h"
#include "platform/Prompter.h"

DynaMenuHost::~DynaMenuHost() = default;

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

int16_t clsDynaScript::UBoundMenuArray(int16_t Dimension) const {
    return static_cast<int16_t>(maMenuArray.ubound(Dimension));
}

int16_t clsDynaScript::LBoundMenuArray(int16_t Dimension) const {
    maMenuArray.ubound(Dimension);   // the same failures as the upper bound
    return 0;
}

QString clsDynaScript::getMenuItem(int16_t X, int16_t Y) const {
    try {
        return maMenuArray(X, Y);
    } catch (const platform::Error &) {
        return QString();
    }
}

bool clsDynaScript::read_CommandPromptFromDynaMnu(const QString &, QStringList &a_command, QStringList &a_commandEnd,
                                                  QStringList &a_Prompt) {
    a_command = a_commandEnd = a_Prompt = QStringList{QString()};
    return true;
}

int32_t clsDynaScript::addMenuDyna(DynaMenuHost &) { return 0; }

int32_t clsDynaScript::clearMenuDyna(DynaMenuHost &) { return 0; }

int32_t clsDynaScript::loadDynaArray() { return 0; }

void clsDynaScript::SaveAllScripts() {}

QString clsDynaScript::ConvertCommandLine(const QString &line, int16_t) { return line; }

QString clsDynaScript::sectionName(int n) const { return sSectionPrefix + QString::number(n); }
