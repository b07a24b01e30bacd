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
#include "state/LoadState.h"

#include <QHash>

#include <optional>

namespace modLOGManip {
namespace {

QString Stop() {
    return QStringLiteral("***ISMEXTRACT");
}

QString Marker(const char *tag) {
    return QStringLiteral("***ISMEXTRACT##") + QString::fromLatin1(tag) + QStringLiteral("***");
}

void Warn(LoadState &state, const QString &text) {
    if (!state.errors.gcolLoadErrors)
        state.errors.gcolLoadErrors.emplace();
    state.errors.gcolLoadErrors->append(text);
}

bool StartsWithDigit(const QString &text) {
    return !text.isEmpty() && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

// Where the first line holding each marker text starts, found in one pass from the top of the
// file (upper-cased, as GotoSection compares). A marker line holds "***", so only such lines are
// decoded and compared; the pass ends as soon as every marker has been seen.
class MarkerIndex {
public:
    MarkerIndex(const QString &path, const QStringList &markers) : path_(path) {
        vb::TextReader file(path);
        qsizetype missing = markers.size();
        while (missing > 0 && !file.atEnd()) {
            const qint64 start = file.tell();
            const QByteArray line = file.readLineBytes();
            if (!line.contains("***"))
                continue;
            const QString upper = vb::UCase(vb::FromAnsi(line));
            for (const QString &marker : markers) {
                if (!starts_.contains(marker) && upper.contains(marker)) {
                    starts_.insert(marker, start);
                    --missing;
                }
            }
        }
    }

    // The file positioned after the marker line, where GotoSection from the top leaves it; none
    // when the marker is missing or stands on the file's last line.
    std::optional<vb::TextReader> open(const QString &marker) const {
        const auto start = starts_.constFind(marker);
        if (start == starts_.cend())
            return std::nullopt;
        vb::TextReader file(path_);
        file.seek(*start);
        if (!modTools::GotoSection(file, {marker}))
            return std::nullopt;
        return file;
    }

private:
    QString path_;
    QHash<QString, qint64> starts_;
};

class Validation {
public:
    Validation(const QString &path, const QString &systemType, const QString &genericSuffix, LoadState &state)
        : path_(path),
          small_(systemType.contains(QLatin1String("34"))),
          withAuxId_(small_ && !systemType.contains(QLatin1String("34E"))),
          genericSuffix_(genericSuffix),
          state_(state),
          index_(path, neededMarkers()) {}

    void run() {
        date();
        issue();
        siteId();
        commonEquipment();
        if (small_) {
            cardInventory();
            section("IDC3", "IDC|4", "IDC 4");
        } else {
            ld97Section("SUP", state_.census.gbNoSup);
            ld97Section("XPE", state_.census.gbNoXpe);
            section("IDCS", "IDCS ", "IDCS ");
            networkShelves();
        }
        counts();
        section("LUVU500", "TN", "TN");
        section("LUVU2000", "TN", "TN");
        open(Marker("LST"), QStringLiteral("LST"));
    }

private:
    QStringList neededMarkers() const {
        QStringList markers{QStringLiteral("***ISMEXTRACT##DATE"), QStringLiteral("***ISMEXTRACT##ISS"),
                            Marker("TID"), Marker("CEQU"), Marker("CNT"), Marker("LUVU500"), Marker("LUVU2000"),
                            Marker("LST")};
        if (small_)
            markers << Marker("CINV") << Marker("IDC3");
        else
            markers << Marker("SUP") << Marker("XPE") << Marker("IDCS") << Marker("PERS");
        return markers;
    }

    [[noreturn]] static void Fail(const QString &text) {
        throw platform::ComponentError(platform::comperr::kValidateLog, text);
    }

    // The section after the marker, or the hard miss "Validation: ***ISMEXTRACT##<tag>*** not found".
    vb::TextReader open(const QString &marker, const QString &tag) {
        std::optional<vb::TextReader> file = index_.open(marker);
        if (!file)
            Fail(QStringLiteral("Validation: ***ISMEXTRACT##%1*** not found").arg(tag));
        return std::move(*file);
    }

    // Moves on to the next line holding the key word, within the section.
    static bool Find(vb::TextReader &file, const QString &keyword) {
        return modTools::GotoSectionUntil(file, Stop(), {keyword});
    }

    static void Require(vb::TextReader &file, const QString &keyword, const QString &missText) {
        if (!Find(file, keyword))
            Fail(missText);
    }

    static QString Miss(const QString &what, const char *tag) {
        return QStringLiteral("Validation: %1 in ***ISMEXTRACT##%2*** section not found").arg(what, QString::fromLatin1(tag));
    }

    // A section with one key word.
    void section(const char *tag, const char *keyword, const char *shown) {
        vb::TextReader file = open(Marker(tag), QString::fromLatin1(tag));
        Require(file, QString::fromLatin1(keyword), Miss(QString::fromLatin1(shown), tag));
    }

    // Bytes from the start of the line after the marker line to the end of the file.
    static qint64 BytesAfter(const vb::TextReader &file) { return file.size() - file.readPosition() + 1; }

    void date() {
        vb::TextReader file = open(QStringLiteral("***ISMEXTRACT##DATE"), QStringLiteral("DATE"));
        Require(file, QStringLiteral("TTAD"), Miss(QStringLiteral("TTAD"), "DATE"));
        Require(file, QStringLiteral(".|****"), Miss(QStringLiteral(".****"), "DATE"));
    }

    void issue() {
        vb::TextReader file = open(QStringLiteral("***ISMEXTRACT##ISS"), QStringLiteral("ISS"));
        Require(file, QStringLiteral("VERSION"), Miss(QStringLiteral("VERSION"), "ISS"));
        // Software X08 prints no RELEASE line.
        if (genericSuffix_ != QLatin1String("08"))
            Require(file, QStringLiteral("RELEASE"), Miss(QStringLiteral("RELEASE"), "ISS"));
        Require(file, QStringLiteral("ISSUE"), Miss(QStringLiteral("ISSUE"), "ISS"));
    }

    void siteId() {
        const QStringList ids{QStringLiteral("SITE|ID"), QStringLiteral("SYS|ID"),  QStringLiteral("SECURITY|ID"),
                              QStringLiteral("CART|ID"), QStringLiteral("LOADED"), QStringLiteral("DISK/TAPE")};
        if (!modTools::FileHasSections(path_, Marker("TID"), Stop(), ids))
            Fail(Miss(QStringLiteral("Site ID"), "TID"));
        if (!withAuxId_)
            return;
        for (const QString &keyword : {QStringLiteral("AUX|ID"), QStringLiteral("S/W|ID")}) {
            std::optional<vb::TextReader> file = index_.open(Marker("TID"));
            if (file && Find(*file, keyword))
                return;
        }
        Fail(Miss(QStringLiteral("AuxID"), "TID"));
    }

    void commonEquipment() {
        vb::TextReader file = open(Marker("CEQU"), QStringLiteral("CEQU"));
        // A commented LOG without the CEQU line has its marker before the last line.
        if (BytesAfter(file) <= 2000) {
            state_.census.gbNoCequ = true;
            Warn(state_, QStringLiteral("WARNING: ***ISMEXTRACT##CEQU*** section not found"));
            return;
        }
        if (!state_.census.gbMped) {
            Require(file, QStringLiteral("OVLY"), Miss(QStringLiteral("OVLY"), "CEQU"));
            return;
        }
        if (Find(file, QStringLiteral("MTYP")))
            return;
        vb::TextReader again = open(Marker("CEQU"), QStringLiteral("CEQU"));
        Require(again, QStringLiteral("MCFN"), Miss(QStringLiteral("MTYP"), "CEQU"));
    }

    void cardInventory() {
        vb::TextReader file = open(Marker("CINV"), QStringLiteral("CINV"));
        if (!Find(file, QStringLiteral("CPU"))) {
            // The memory configuration reader reports this one itself.
            state_.census.gbCinvNoCpu = true;
            return;
        }
        Require(file, QStringLiteral("Program"), Miss(QStringLiteral("Program"), "CINV"));
        Require(file, QStringLiteral("Primary"), QStringLiteral("Validation: Primary in ***ISMEXTRACT##CINV** section not found"));
    }

    void ld97Section(const char *tag, bool &flag) {
        vb::TextReader file = open(Marker(tag), QString::fromLatin1(tag));
        if (BytesAfter(file) <= 400) {
            Warn(state_, QStringLiteral("WARNING: ***ISMEXTRACT##%1** section not found (LD97)").arg(QString::fromLatin1(tag)));
            state_.census.gbNoLd97 = true;
            flag = true;
        }
    }

    void networkShelves() {
        vb::TextReader file = open(Marker("PERS"), QStringLiteral("PERS"));
        QStringList shelves;
        for (int s = 0; s < 16; ++s)
            shelves.append(QStringLiteral("STAT PER %1").arg(s));
        // One search over the sixteen commands: only how the last one ended counts.
        if (!modTools::GotoSectionUntil(file, Stop(), shelves))
            Fail(Miss(QStringLiteral("STAT PER "), "PERS"));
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
        vb::TextReader file = open(Marker("CNT"), QStringLiteral("CNT"));
        for (const KeyWord &k : keywords) {
            Require(file, QString::fromLatin1(k.keyword), Miss(QString::fromLatin1(k.shown), "CNT"));
            if (k.turnAfter)
                platform::TurnMessageLoop();
        }
    }

    QString path_;
    bool small_;
    bool withAuxId_;
    QString genericSuffix_;
    LoadState &state_;
    MarkerIndex index_;
};

// The SLT test: every row after the REQ SLT line, up to the first row shorter than 30 characters
// or whose TOTAL field is not a number, must have LEFT + USED = TOTAL (MUS CON excepted). Each
// row reads as "NAME[ WORD] TOTAL LEFT left USED used".
void CheckSltMatrix(const MarkerIndex &index, LoadState &state) {
    std::optional<vb::TextReader> found = index.open(Marker("SLT"));
    if (!found)
        throw platform::ComponentError(platform::comperr::kLogChecksums, platform::comperr::kSltMarkerMissingText);
    vb::TextReader &file = *found;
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
            Warn(state, QStringLiteral("WARNING: Invalid Checksum : %1 Checksum").arg(name));
        row = file.readLine();
    }
}

// The CNT test: after the FEAT CUST header, the first row whose TOTAL (the first figure after the
// customer number) is followed by figures must have TOTAL = the sum of those figures; rows that
// hold only a TOTAL of 0 before it are passed.
void CheckCntMatrix(const MarkerIndex &index, LoadState &state) {
    std::optional<vb::TextReader> found = index.open(Marker("CNT"));
    if (!found)
        throw platform::ComponentError(platform::comperr::kLogChecksums, platform::comperr::kCntMarkerMissingText);
    vb::TextReader &file = *found;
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
            Warn(state, QStringLiteral("WARNING: Invalid Checksum : CNT Checksum"));
            return;
        }
        if (!vb::Trim(s).isEmpty())
            return;
    }
}

}  // namespace

void ValidateLogFile(const QString &path, const QString &systemType, const QString & /*machineType*/,
                     LoadState &state, const QString &genericSuffix) {
    // The checks do not watch the cancel: whatever reached them leaves as the step's own error.
    platform::RaisingAs(platform::comperr::kValidateLog, {.cancelPasses = false},
                        [&] { Validation(path, systemType, genericSuffix, state).run(); });
}

void CheckLogChecksums(const QString &path, LoadState &state) {
    platform::RaisingAs(platform::comperr::kLogChecksums, {.cancelPasses = false}, [&] {
        const MarkerIndex index(path, {Marker("SLT"), Marker("CNT")});
        CheckSltMatrix(index, state);
        CheckCntMatrix(index, state);
    });
}

}  // namespace modLOGManip
