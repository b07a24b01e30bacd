// Validation and checksum test of a prepared LOG file.
#include "analysis/prep/LogValidation.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "state/LoadContext.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>

namespace modLOGManip {
namespace {

using analysis::MarkerLine;
using analysis::MarkerMatch;
using analysis::OpenMarker;
using analysis::SectionIndex;
using analysis::SectionTag;


bool StartsWithDigit(const QString &text) {
    return !text.isEmpty() && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

class Validation {
public:
    Validation(const SectionIndex &index, const QString &systemType, const QString &genericSuffix, bool mped,
               LoadContext &context, ValidationFlags &flags)
        : index_(index),
          small_(systemType.contains(QLatin1String("34"))),
          withAuxId_(small_ && !systemType.contains(QLatin1String("34E"))),
          genericSuffix_(genericSuffix),
          mped_(mped),
          context_(context),
          flags_(flags) {}

    void run() {
        step(&Validation::date);
        step(&Validation::issue);
        step(&Validation::siteId);
        step(&Validation::commonEquipment);
        if (small_) {
            step(&Validation::cardInventory);
            step([this] { section(SectionTag::Idc3, "IDC|4", "IDC 4"); });
        } else {
            step([this] { ld97Section(SectionTag::Sup, flags_.noSup); });
            step([this] { ld97Section(SectionTag::Xpe, flags_.noXpe); });
            step([this] { section(SectionTag::Idcs, "IDCS ", "IDCS "); });
            step(&Validation::networkShelves);
        }
        step(&Validation::counts);
        step([this] { section(SectionTag::Luvu500, "TN", "TN"); });
        step([this] { section(SectionTag::Luvu2000, "TN", "TN"); });
        step([this] { open(SectionTag::Lst); });
    }

private:
    // Each section's check runs after a look at the cancel.
    template <typename Check>
    void step(Check check) {
        context_.checkCancel();
        if constexpr (std::is_member_function_pointer_v<Check>)
            (this->*check)();
        else
            check();
    }

    [[noreturn]] static void Fail(const QString &text) {
        throw platform::ComponentError(platform::comperr::kValidateLog, text);
    }

    // The section after the marker, or the hard miss "Validation: ***ISMEXTRACT##<tag>*** not found".
    vb::TextReader open(SectionTag tag, MarkerMatch match = MarkerMatch::Line) {
        std::optional<vb::TextReader> file = index_.open(tag, match);
        if (!file)
            Fail(QStringLiteral("Validation: %1 not found").arg(MarkerLine(tag)));
        return std::move(*file);
    }

    // Moves on to the next line holding the key word, within the section.
    static bool Find(vb::TextReader &file, const QString &keyword) {
        return modTools::GotoSectionUntil(file, analysis::SectionStopText(), {keyword});
    }

    static void Require(vb::TextReader &file, const QString &keyword, const QString &missText) {
        if (!Find(file, keyword))
            Fail(missText);
    }

    static QString Miss(const QString &what, SectionTag tag) {
        return QStringLiteral("Validation: %1 in %2 section not found").arg(what, MarkerLine(tag));
    }

    // Bytes from the section's first line to the end of the file.
    qint64 bytesAfter(SectionTag tag) const { return index_.find(tag)->bytesToEndOfFile(); }

    // A section with one key word.
    void section(SectionTag tag, const char *keyword, const char *shown) {
        vb::TextReader file = open(tag);
        Require(file, QString::fromLatin1(keyword), Miss(QString::fromLatin1(shown), tag));
    }

    void date() {
        // Looked for without the marker's closing stars.
        vb::TextReader file = open(SectionTag::Date, MarkerMatch::Open);
        Require(file, QStringLiteral("TTAD"), Miss(QStringLiteral("TTAD"), SectionTag::Date));
        Require(file, QStringLiteral(".|****"), Miss(QStringLiteral(".****"), SectionTag::Date));
    }

    void issue() {
        vb::TextReader file = open(SectionTag::Iss, MarkerMatch::Open);
        Require(file, QStringLiteral("VERSION"), Miss(QStringLiteral("VERSION"), SectionTag::Iss));
        // Software X08 prints no RELEASE line.
        if (genericSuffix_ != QLatin1String("08"))
            Require(file, QStringLiteral("RELEASE"), Miss(QStringLiteral("RELEASE"), SectionTag::Iss));
        Require(file, QStringLiteral("ISSUE"), Miss(QStringLiteral("ISSUE"), SectionTag::Iss));
    }

    // At least one of the ID lines in the TID section, each looked for from the marker on.
    bool tidHolds(const QString &entry) const {
        try {
            std::optional<vb::TextReader> file = index_.open(SectionTag::Tid);
            return file && modTools::SectionHasEntry(*file, analysis::SectionStopText(), entry);
        } catch (const std::exception &) {
            return false;  // an unreadable file: the entry counts as absent
        }
    }

    void siteId() {
        const QStringList ids{QStringLiteral("SITE|ID"), QStringLiteral("SYS|ID"),  QStringLiteral("SECURITY|ID"),
                              QStringLiteral("CART|ID"), QStringLiteral("LOADED"), QStringLiteral("DISK/TAPE")};
        if (std::none_of(ids.begin(), ids.end(), [this](const QString &id) { return tidHolds(id); }))
            Fail(Miss(QStringLiteral("Site ID"), SectionTag::Tid));
        if (!withAuxId_)
            return;
        for (const QString &keyword : {QStringLiteral("AUX|ID"), QStringLiteral("S/W|ID")}) {
            std::optional<vb::TextReader> file = index_.open(SectionTag::Tid);
            if (file && Find(*file, keyword))
                return;
        }
        Fail(Miss(QStringLiteral("AuxID"), SectionTag::Tid));
    }

    void commonEquipment() {
        vb::TextReader file = open(SectionTag::Cequ);
        // A commented LOG without the CEQU line has its marker before the last line.
        if (bytesAfter(SectionTag::Cequ) <= 2000) {
            flags_.noCequ = true;
            context_.addError(QStringLiteral("WARNING: %1 section not found").arg(MarkerLine(SectionTag::Cequ)));
            return;
        }
        if (!mped_) {
            Require(file, QStringLiteral("OVLY"), Miss(QStringLiteral("OVLY"), SectionTag::Cequ));
            return;
        }
        if (Find(file, QStringLiteral("MTYP")))
            return;
        vb::TextReader again = open(SectionTag::Cequ);
        Require(again, QStringLiteral("MCFN"), Miss(QStringLiteral("MTYP"), SectionTag::Cequ));
    }

    void cardInventory() {
        vb::TextReader file = open(SectionTag::Cinv);
        if (!Find(file, QStringLiteral("CPU"))) {
            // The memory configuration reader reports this one itself.
            flags_.cinvNoCpu = true;
            return;
        }
        Require(file, QStringLiteral("Program"), Miss(QStringLiteral("Program"), SectionTag::Cinv));
        // This message closes the marker with two stars.
        Require(file, QStringLiteral("Primary"),
                QStringLiteral("Validation: Primary in %1** section not found").arg(OpenMarker(SectionTag::Cinv)));
    }

    void ld97Section(SectionTag tag, bool &flag) {
        vb::TextReader file = open(tag);
        if (bytesAfter(tag) <= 400) {
            // This warning closes the marker with two stars.
            context_.addError(QStringLiteral("WARNING: %1** section not found (LD97)").arg(OpenMarker(tag)));
            flags_.noLd97 = true;
            flag = true;
        }
    }

    void networkShelves() {
        vb::TextReader file = open(SectionTag::Pers);
        QStringList shelves;
        for (int s = 0; s < 16; ++s)
            shelves.append(QStringLiteral("STAT PER %1").arg(s));
        // One search over the sixteen commands: only how the last one ended counts.
        if (!modTools::GotoSectionUntil(file, analysis::SectionStopText(), shelves))
            Fail(Miss(QStringLiteral("STAT PER "), SectionTag::Pers));
    }

    void counts() {
        struct KeyWord {
            const char *keyword;
            const char *shown;
            bool turnAfter = false;  // the message loop gets a turn after this search
        };
        static const KeyWord keywords[] = {
            {"ACD", "ACD command"},   {"SETS", "SETS command"},  {"DTA", "DTA command"},   {"DCFW", "DCFW command"},
            {"WRLS", "WRLS command"}, {"VCE", "VCE command"},    {"FLXA", "FLXA command"}, {"AGTA", "AGTA command"},
            {"VMA", "VMA command", true}, {"CNUA", "CNUA command"}, {"CNUS", "CNUS command"}, {"FEAT|CUST", "FEAT CUST"},
            {"SETS", "SETS count"},   {"VCE", "VCE count"},      {"NACT", "NACT"},
        };
        vb::TextReader file = open(SectionTag::Cnt);
        for (const KeyWord &k : keywords) {
            Require(file, QString::fromLatin1(k.keyword), Miss(QString::fromLatin1(k.shown), SectionTag::Cnt));
            if (k.turnAfter)
                platform::TurnMessageLoop();
        }
    }

    const SectionIndex &index_;
    bool small_;
    bool withAuxId_;
    QString genericSuffix_;
    bool mped_;
    LoadContext &context_;
    ValidationFlags &flags_;
};

// The section of a checksum test, or error 205 "<marker> not found - unable to validate checksum".
vb::TextReader OpenForChecksum(const SectionIndex &index, SectionTag tag) {
    std::optional<vb::TextReader> file = index.open(tag);
    if (!file)
        throw platform::ComponentError(platform::comperr::kLogChecksums,
                                       QStringLiteral("%1 not found - unable to validate checksum").arg(MarkerLine(tag)));
    return std::move(*file);
}

// The SLT test: every row after the REQ SLT line, up to the first row shorter than 30 characters
// or whose TOTAL field is not a number, must have LEFT + USED = TOTAL (MUS CON excepted). Each
// row reads as "NAME[ WORD] TOTAL LEFT left USED used".
void CheckSltMatrix(const SectionIndex &index, LoadContext &context) {
    vb::TextReader file = OpenForChecksum(index, SectionTag::Slt);
    while (!file.atEnd()) {
        const QString upper = vb::UCase(file.readLine());
        if (upper.contains(QLatin1String("REQ")) && upper.contains(QLatin1String("SLT")))
            break;
    }
    QString row = file.readLine();
    while (!file.atEnd() && vb::Len(row) >= 30) {
        const int blank = vb::InStr(row, u" ");
        QString name = vb::Trim(vb::Left(row, blank - 1));
        QString rest = vb::Trim(vb::Mid(row, blank + 1));
        if (!StartsWithDigit(rest)) {
            const int second = vb::InStr(rest, u" ");
            name += QLatin1Char(' ') + vb::Trim(vb::Left(rest, second - 1));
            rest = vb::Trim(vb::Mid(rest, second + 1));
        }
        const QString limit = vb::Trim(vb::Left(rest, 5));
        rest = vb::Trim(vb::Mid(rest, vb::InStr(rest, u"LEFT") + 5));
        const QString left = vb::Trim(vb::Left(rest, 5));
        rest = vb::Trim(vb::Mid(rest, vb::InStr(rest, u"USED") + 5));
        const QString used = rest;
        if (!vb::IsNumeric(limit))
            break;
        if (vb::Val(left) + vb::Val(used) != vb::Val(limit) && !name.contains(QLatin1String("MUS CON")))
            context.addError(QStringLiteral("WARNING: Invalid Checksum : %1 Checksum").arg(name));
        row = file.readLine();
    }
}

// The CNT test: after the FEAT CUST header, the first row whose TOTAL (the first figure after the
// customer number) is followed by figures must have TOTAL = the sum of those figures; rows that
// hold only a TOTAL of 0 before it are passed.
void CheckCntMatrix(const SectionIndex &index, LoadContext &context) {
    vb::TextReader file = OpenForChecksum(index, SectionTag::Cnt);
    while (!file.atEnd()) {
        const QString upper = vb::UCase(file.readLine());
        if (upper.contains(QLatin1String("FEAT")) && upper.contains(QLatin1String("CUST")))
            break;
    }
    while (!file.atEnd()) {
        QString s = file.readLine();
        // The customer number is the row's first digit; it and the two characters after it go.
        qsizetype digit = 0;
        while (digit < s.size() && !(s[digit] >= QLatin1Char('0') && s[digit] <= QLatin1Char('9')))
            ++digit;
        if (digit == s.size())
            throw platform::VbError(platform::vberr::kInvalidProcedureCall);
        s = vb::Trim(vb::Mid(s, static_cast<int>(digit) + 1 + 3));
        const int blank = vb::InStr(s, u" ");
        if (blank > 0)
            s = vb::Trim(vb::Mid(s, blank + 1));
        if (!StartsWithDigit(s))
            return;
        int16_t total = vb::CInt(vb::Trim(vb::Left(s, 4)));
        s = vb::Trim(vb::Mid(s, 6));
        QString number;
        for (const QChar c : s) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                number += c;
            } else {
                total = vb::CInt(total - vb::Val(number));
                number.clear();
            }
        }
        total = vb::CInt(total - vb::Val(number));
        if (total != 0) {
            context.addError(QStringLiteral("WARNING: Invalid Checksum : CNT Checksum"));
            return;
        }
        if (!vb::Trim(s).isEmpty())
            return;
    }
}

}  // namespace

void ValidateLogFile(const QString &path, const QString &systemType, const QString & /*machineType*/,
                     const QString &genericSuffix, bool mped, LoadContext &context, ValidationFlags &flags) {
    platform::RaisingAs(platform::comperr::kValidateLog, {}, [&] {
        const SectionIndex index(path);
        Validation(index, systemType, genericSuffix, mped, context, flags).run();
    });
}

void ValidateLogFile(const SectionIndex &index, const QString &systemType, const QString & /*machineType*/,
                     const QString &genericSuffix, bool mped, LoadContext &context, ValidationFlags &flags) {
    platform::RaisingAs(platform::comperr::kValidateLog, {}, [&] { Validation(index, systemType, genericSuffix, mped, context, flags).run(); });
}

void CheckLogChecksums(const QString &path, LoadContext &context) {
    platform::RaisingAs(platform::comperr::kLogChecksums, {}, [&] {
        const SectionIndex index(path);
        CheckSltMatrix(index, context);
        CheckCntMatrix(index, context);
    });
}

void CheckLogChecksums(const SectionIndex &index, LoadContext &context) {
    platform::RaisingAs(platform::comperr::kLogChecksums, {}, [&] {
        CheckSltMatrix(index, context);
        CheckCntMatrix(index, context);
    });
}

}  // namespace modLOGManip
