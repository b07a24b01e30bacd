// The package list reader of the LD 22 TYPE PKG printout.
#include "analysis/PackageList.h"

#include "analysis/SectionReader.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/FeatureSets.h"
#include "refdata/RefDatabases.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <optional>

namespace modFBPRls {
namespace {

using platform::comperr::kFeatureList;

// The progress bar counts the package lines from 1 to this and starts again at 0.
constexpr qint64 kProgressWindow = 200;

// Releases above this one print the package number at the end of each line.
constexpr double kLastMnemonicRelease = 17;

// The package number at the end of a line: its trailing digits, the first character never among
// them. Empty when the line does not end in a digit.
QString TrailingNumber(const QString &line) {
    qsizetype start = line.size();
    while (start > 1 && line[start - 1] >= u'0' && line[start - 1] <= u'9')
        --start;
    return line.mid(start);
}

// The box that lists the mnemonics not recognised, from index 1 of the list.
void ShowUnknownMnemonics(const LoadState &state) {
    const QStringList &unknown = state.features.gaUnknownMnemonics;
    platform::MessageRequest box;
    box.text = QStringLiteral("Trelvane ") + state.env.gsVersion +
               QStringLiteral(" did not recognize the following features:") + QStringLiteral("\r\r") +
               unknown.mid(1).join(QStringLiteral(" ; "));
    box.title = QStringLiteral("Repackaging");
    box.buttons = platform::Buttons::OK;
    box.icon = platform::Icon::Exclamation;
    platform::Prompter::instance().messageWithHelp(box, platform::HelpTopic{QString(), kUnknownFeaturesHelpContext});
}

}  // namespace

void GetFeatureList(const analysis::SectionIndex &index, LoadState &state, const QString &rawGenericSuffix,
                    LoadContext &context) {
    analysis::Reading(kFeatureList, [&] {
        FeatureState &features = state.features;
        features.gaPackages.assign(1, 0);
        analysis::SectionReader section(index, analysis::SectionTag::Pkg, kFeatureList,
                                        QStringLiteral("get the list of Features"));

        // Package 1 opens the list. The search stays inside the section, so that a PKG printout
        // without it never takes its list from a later printout.
        QString line;
        bool opened = false;
        while (std::optional<QString> next = section.nextLine()) {
            if (next->contains(u"OPTF")) {
                line = vb::Trim(*next);
                opened = true;
                break;
            }
        }
        if (!opened || section.file().atEnd())
            throw platform::ComponentError(kFeatureList,
                                           QStringLiteral("Package 1 (OPTF) not found - unable to get the list of Features"));

        const LoadContext::Progress before = context.progressShown();
        qint64 progress = 0;
        context.showProgress(progress, kProgressWindow);
        refdata::RefDbSession session(state.env, state.env.gsMainDbPath, platform::db::Access::ReadOnly);
        const bool numbered = vb::Val(state.identity.gsReleaseMajor) > kLastMnemonicRelease;

        // The list ends at the next prompt ("REQ  PRT"), at the next marker (nextLine() gives
        // nothing) or at the file's last line, which is left out.
        while (!line.startsWith(u"REQ")) {
            progress = progress > kProgressWindow - 1 ? 0 : progress + 1;
            context.showProgress(progress, kProgressWindow);
            context.checkCancel();
            if (numbered) {
                const QString number = TrailingNumber(line);
                if (!number.isEmpty())
                    features.gaPackages.push_back(vb::CInt(number));
            } else {
                QString number;
                if (modTools::GetPackageNumber(state, rawGenericSuffix, number, line)) {
                    features.gaPackages.push_back(vb::CInt(number));
                } else {
                    if (features.gaUnknownMnemonics.isEmpty())
                        features.gaUnknownMnemonics.append(QString());  // element 0 stays empty
                    features.gaUnknownMnemonics.append(line);
                }
            }
            const std::optional<QString> next = section.nextLine();
            if (!next || section.file().atEnd())
                break;
            line = vb::Trim(*next);
        }

        if (features.gaUnknownMnemonics.size() > 1) {
            ShowUnknownMnemonics(state);
            context.addError(QStringLiteral("WARNING: Some Features Mnemonics were not recognized"));
        }
        context.showProgress(before.value, before.maximum);
    });
}

}  // namespace modFBPRls
