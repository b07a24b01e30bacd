// What the report tests share: a load state in a scratch folder with its own work folder and
// engineering-code database, the scripted prompter, the recording screen, a fixed report date,
// and the written report read back as lines.
#pragma once

#include "refdata/readers/ReaderFixture.h"
#include "reports/DetailedReport.h"
#include "support/Fixtures.h"
#include "support/RecordingReportScreen.h"

#include <QDate>
#include <QStringList>

namespace reporttest {

// Lines written as plain literals.
inline QStringList L(std::initializer_list<const char *> lines) {
    QStringList out;
    for (const char *l : lines)
        out << QString::fromLatin1(l);
    return out;
}

// The card descriptions the tests look up.
inline const char *kDescriptions =
    "INSERT INTO IPE_CARD_DESCRIPTION (ENG_CODE, DESCRIPTION) VALUES "
    "('KXAN16AB', 'Analogue line card'), ('KXDG16AA', 'Digital line card'), ('KX''AP', 'Apostrophe card'), "
    "('KXNULLAA', NULL);";

// Compares the bytes with the golden file, or writes them to it when TRELVANE_UPDATE_GOLDEN is 1.
inline void CheckGolden(const QString &relative, const QByteArray &bytes) {
    const QString golden = testsupport::FixturePath(relative);
    if (qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == QLatin1String("1"))
        testsupport::WriteBytes(golden, bytes);
    else
        EXPECT_EQ(bytes, testsupport::ReadBytes(golden)) << golden.toStdString();
}

class ReportTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.env.gsEngCodeDbPath = schemaWith(QStringLiteral("TLKXEngCode"), QString::fromLatin1(kDescriptions));
        state_.identity.gsGeneric = QStringLiteral("25");
        state_.identity.gsReleaseText = QStringLiteral("25.40");
        state_.identity.gdtSystemDate = QDateTime(QDate(2026, 2, 3), QTime(0, 0));
        state_.identity.gsSiteID = QStringLiteral("SITE-7");
        state_.identity.gsSerialNo = QStringLiteral("SN123");
        state_.region.gsRegion = QStringLiteral("EMEA");
        state_.region.gsSiteLocation = QStringLiteral("Europe");
        state_.control.gLoadRequest.FileName = QStringLiteral("/logs/site.log");
        path_ = dir_.filePath(QStringLiteral("report.rtf"));
    }

    // A small system: main cabinet 0 with slots 1 to 10 free, the other cabinets missing.
    void smallSystem() {
        state_.identity.gsSysType = QStringLiteral("VNT34");
        state_.identity.gsSysTypeText = QStringLiteral("Vanta 34C");
        auto &table = state_.census.gaSmallSlots;
        table.assign(51, tSmallSlot{});
        for (int i = 0; i <= 50; ++i)
            table[i].SlotType = i >= 1 && i <= 10 ? QStringLiteral("FREE") : QStringLiteral("NOCAB");
        for (int i = 1; i <= 10; ++i) {
            table[i].CardCode = QStringLiteral("Not Available");
            table[i].CardName = QStringLiteral("UNEQUIPPED");
        }
    }

    // A large system with no modules, loops or memory modules.
    void largeSystem() {
        state_.identity.gsSysType = QStringLiteral("VNT78");
        state_.identity.gsSysTypeText = QStringLiteral("Vanta 78");
        state_.census.gaIPEModules.assign(1, tIPEModule{});
        state_.census.gaLoopSummary.assign(38, tLoopSummary{});
        state_.census.gaLoopUsage = QStringList(256, QStringLiteral("NONE"));
        state_.census.gaSuperloops.assign(1, tSuperloop{});
        state_.census.giMaxLoops = 160;
        state_.identity.gMemCfg.CpuType = QStringLiteral("68060");
        state_.identity.gMemCfg.CpuKnown = true;
        state_.identity.gMemCfg.MemModules.assign(9, 0);
    }

    // Writes the report; its result.
    bool write() {
        modReport::ReportContext context{state_, prompter_, screen_, [] { return QDate(2026, 3, 7); }, nullptr, QString()};
        return modReport::WriteDetailedReport(path_, context);
    }

    // The written report's lines (CR LF ends; the text after the last one must be empty).
    QStringList lines() const {
        QStringList all = QString::fromLatin1(testsupport::ReadBytes(path_)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(all.takeLast(), QString());
        return all;
    }

    // The lines of a section: from the line after its heading's empty line up to the next heading
    // prefix (or the end).
    QStringList section(const QString &heading) const {
        const QStringList all = lines();
        const qsizetype at = all.indexOf(heading + QStringLiteral("\\par"));
        if (at < 0)
            return {};
        QStringList out;
        for (qsizetype i = at + 2; i < all.size() && all[i] != QStringLiteral("\\pard\\ql\\plain\\f1\\b1\\ul\\fs20"); ++i)
            out << all[i];
        return out;
    }

    // Only the data lines of a section: without prefixes, tab-stop lines and empty lines.
    QStringList rows(const QString &heading) const {
        QStringList out;
        for (const QString &l : section(heading))
            if (!l.startsWith(u"\\pard") && !l.startsWith(u"\\tx") && l != u"\\par")
                out << l;
        return out;
    }

    std::optional<platform::ScopedUserFolders> folders_;
    testsupport::ScriptedPrompter prompter_;
    testsupport::RecordingReportScreen screen_;
    QString path_;
};

}  // namespace reporttest
