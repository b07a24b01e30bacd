// The single-choice questions.
#include "dialogs/UserChoice.h"

#include "platform/Prompter.h"

namespace dialogs {

// The order of the two lines matters, because the answer is the index of the chosen line: in mode
// 2, 0 means VANTA 67 and 1 means ZT-4 NT.
UserChoiceQuestion UserChoiceQuestionOf(int32_t mode) {
    const QString systemType = QStringLiteral("System Type");
    const QString systemHeader = QStringLiteral("Please, specify if the system is a ...");
    switch (mode) {
    case 0: return {systemType, systemHeader, QStringLiteral("VANTA 56"), QStringLiteral("VANTA 67")};
    case 1:
        return {QStringLiteral("Media Type"), QStringLiteral("Select a Media Type for the software installation"),
                QStringLiteral("Floppy Disk"), QStringLiteral("CD ROM")};
    case 2: return {systemType, systemHeader, QStringLiteral("VANTA 67"), QStringLiteral("ZT-4 NT")};
    case 3: return {systemType, systemHeader, QStringLiteral("VANTA 78"), QStringLiteral("ZT-4 XT")};
    case 4: return {systemType, systemHeader, QStringLiteral("VANTA 56"), QStringLiteral("ZT-4 RT")};
    default: return {};
    }
}

int16_t AskUserChoiceByPrompter(int32_t mode) {
    const UserChoiceQuestion q = UserChoiceQuestionOf(mode);
    // An unknown mode has an empty first line, so nothing is asked and the caller gets the same -1
    // as when the user chooses nothing.
    if (q.line0.isEmpty())
        return -1;
    platform::ChoiceRequest request;
    request.title = q.caption;
    request.prompt = q.header;
    request.items = {q.line0, q.line1};
    const int chosen = platform::Prompter::instance().choose(request);
    // Only 0 and 1 pass through; another result, such as 2, becomes -1.
    return static_cast<int16_t>(chosen == 0 || chosen == 1 ? chosen : -1);
}

}  // namespace dialogs
