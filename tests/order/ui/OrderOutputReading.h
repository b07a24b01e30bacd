// The upgrade screen's outputs as the tests run them and read them back: the user who answers an
// output's questions, one output run through the screen's own operations, a finished order file
// unscrambled into its key lines, the caption lines of a Summary report or of the report pane, the
// caption of an ISM in the Summary report, and the maxima of the ISM limit check.
#pragma once

#include "order/Scrambler.h"
#include "order/ui/ScreenOutputOperations.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "support/SilentPrompter.h"
#include "platform/vb/Strings.h"
#include "refdata/IsmLimitCheck.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ordertest {

// The user at the upgrade screen: answers the ISM warning as told and keeps its text, confirms the
// contact details and a replaced file, takes the lost features and a saved file's box with OK,
// confirms the site identity shown (letters and digits only), names the order file's folder and
// the saved report. Any other box fails the test, unless acceptOtherBoxes lets OK take it.
class OutputUser : public testsupport::SilentPrompter {
public:
    platform::Answer onIsmWarning = platform::Answer::OK;
    bool acceptOtherBoxes = false;
    QString folderName;
    QString reportPath;
    QStringList ismWarnings;

    using testsupport::SilentPrompter::message;
    platform::Answer message(const platform::MessageRequest &request) override {
        const QString &text = request.text;
        if (text.contains(u"ISM levels higher than the maximum")) {
            ismWarnings << text;
            return onIsmWarning;
        }
        if (text.contains(u"contact details are correct") || text.contains(u"already exists"))
            return platform::Answer::Yes;
        if (text.contains(u"'Lost Features'") || text.endsWith(u" has been saved"))
            return platform::Answer::OK;
        if (acceptOtherBoxes && request.buttons == platform::Buttons::OK)
            return platform::Answer::OK;
        ADD_FAILURE() << "unexpected box: " << text.toStdString();
        return platform::Answer::Cancel;
    }
    std::optional<QString> input(const platform::InputRequest &request) override {
        QString answer = request.defaultText;
        answer.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        return answer.isEmpty() ? QStringLiteral("4711") : answer;
    }
    QString folder(const platform::FolderRequest &) override { return folderName; }
    QString saveFile(const platform::FileRequest &) override { return reportPath; }
};

// One output through the screen's operations: "Save & Send TLI file" (generate) or "Save Summary
// report", the ISM warning answered as told. Its number (0 when it finished) and the text of its
// ISM warning (empty when none came); the order file's path is gsTLIFilePath, the report the
// user's reportPath.
struct OutputRun {
    int code = 0;
    QString warning;
};
inline OutputRun RunOutput(frmRlsFBP &screen, LoadState &state, OutputUser &user, bool generate,
                           platform::Answer onWarning) {
    user.onIsmWarning = onWarning;
    user.ismWarnings.clear();
    QFile::remove(user.reportPath);
    state.output.gsTLIFilePath.clear();
    OutputRun out;
    order::ScreenOutputOperations outputs(screen, state);
    try {
        if (generate)
            outputs.save_QuandelReport(screen.mb_IsSiteIdConfirmed, screen.mb_IsLostFeaturesAccepted);
        else
            outputs.save_Report(0, screen.mb_IsSiteIdConfirmed, screen.mb_IsLostFeaturesAccepted);
    } catch (const platform::ComponentError &e) {
        out.code = e.code();
    }
    EXPECT_LE(user.ismWarnings.size(), 1);
    if (!user.ismWarnings.isEmpty())
        out.warning = user.ismWarnings.front();
    return out;
}

// The key and value lines of a finished order file: the byte-order mark and the plain final CR LF
// dropped, every code unit unscrambled with the program's key.
inline std::map<QString, QString> DecodedOrderLines(const QByteArray &file) {
    std::map<QString, QString> lines;
    if (!file.startsWith("\xFF\xFE") || !file.endsWith(QByteArray("\r\0\n\0", 4))) {
        ADD_FAILURE() << "not a finished order file";
        return lines;
    }
    QString scrambled;
    for (qsizetype i = 2; i + 1 < file.size() - 4; i += 2)
        scrambled += QChar(static_cast<char16_t>(static_cast<unsigned char>(file[i]) |
                                                 (static_cast<unsigned char>(file[i + 1]) << 8)));
    for (const QString &line : modTools::XorWide(scrambled, modTools::XorKeySetting()).split(QStringLiteral("\r\n"))) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            lines[line.left(tab)] = line.mid(tab + 1);
    }
    return lines;
}

// The caption lines "caption, joint, value" of a text, by caption; the value ends at a tab or at
// valueEnd.
inline std::map<QString, QString> CaptionValues(const QString &text, const QString &lineBreak, const QString &joint,
                                                const QString &valueEnd) {
    std::map<QString, QString> values;
    for (const QString &line : text.split(lineBreak)) {
        const qsizetype at = line.indexOf(joint);
        if (at < 0)
            continue;
        QString value = line.mid(at + joint.size());
        const qsizetype tab = value.indexOf(u'\t');
        value = value.left(tab >= 0 ? tab : (valueEnd.isEmpty() ? -1 : value.indexOf(valueEnd)));
        values[line.left(at).trimmed()] = value.trimmed();
    }
    return values;
}
// Of a Summary report's RTF (caption, tab, colon, tab, value).
inline std::map<QString, QString> SummaryValues(const QByteArray &rtf) {
    return CaptionValues(QString::fromLatin1(rtf), QStringLiteral("\r\n"), QStringLiteral("\\tab :\\tab "),
                         QStringLiteral("\\par"));
}
// Of the text the report pane shows.
inline std::map<QString, QString> PaneValues(const QString &plain) {
    return CaptionValues(plain, QStringLiteral("\n"), QStringLiteral("\t:\t"), QString());
}

// The caption of an ISM's value in the Summary report.
inline QString SummaryCaption(const QString &name) {
    static const std::map<QString, QString> totals = {
        {QStringLiteral("ANALOGUE TELEPHONES TOTAL"), QStringLiteral("Analogue telephones, calculated and allocated")},
        {QStringLiteral("DIGITAL TELEPHONES TOTAL"), QStringLiteral("Digital telephones, calculated and allocated")},
        {QStringLiteral("CLASS TELEPHONES TOTAL"), QStringLiteral("CLASS telephones, calculated and allocated")}};
    const auto total = totals.find(name);
    return total != totals.end() ? total->second : vb::Trim(name) + QStringLiteral(" limit");
}

// The maxima of the load's ISMs (MAX_LIMIT of ISM_DEFAULT for its target release and system), in
// the order of gaISMs.
inline std::vector<QString> IsmMaxima(LoadState &state) {
    QStringList names;
    for (const auto &ism : state.sets.gaISMs)
        names << ism->sName;
    std::vector<QString> maxima(static_cast<size_t>(names.size()));
    TLMAIN::ReadIsmDefaultLimits(state.env, state.control.gsTargetRelease,
                                 TLMAIN::IsmDefaultSystemKey(state.identity.gsSysType, state.identity.gbMiniSystem), names,
                                 QStringLiteral("test"), [&](int i, const QString &limit) { maxima[static_cast<size_t>(i)] = limit; });
    return maxima;
}

// The optional features confirmed with OK, as the output checks ask, when the screen offers them.
inline void ConfirmOptionalFeatures(QWidget &screen) {
    auto *select = screen.findChild<QPushButton *>(QStringLiteral("cmdOptionalSelect"));
    if (!select || !select->isVisible() || !select->isEnabled())
        return;
    select->click();
    QWidget *pick = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"frmFeaturePick" && w->isVisible())
            pick = w;
    ASSERT_NE(pick, nullptr);
    pick->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    QApplication::processEvents();
}

// A test of the upgrade screen's outputs: the settings, the user's folders, the order file and the
// saved report in a private folder, the user who answers, the script host, the load and the screen.
class OutputScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        user_.folderName = dir_.path();
        user_.reportPath = dir_.filePath(QStringLiteral("summary.rtf"));
    }

    QTemporaryDir dir_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> folders_;
    OutputUser user_;
    script::Host host_;
    LoadState state_;
    std::unique_ptr<frmRlsFBP> screen_;
};

}  // namespace ordertest
