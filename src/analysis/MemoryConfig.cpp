// The memory configuration readers of the small and the large systems.
#include "analysis/MemoryConfig.h"

#include "analysis/SectionReader.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"
#include "state/Identity.h"
#include "state/LoadContext.h"

#include <functional>
#include <optional>

namespace modFBPRls {
namespace {

namespace comperr = platform::comperr;
using analysis::SectionReader;
using analysis::SectionTag;
using platform::ComponentError;

const QString kPurpose = QStringLiteral("read Memory data");

using vb::IsDigit;

// A 16-bit result, or the run time's overflow.
int16_t Checked(int value) {
    if (value < -32768 || value > 32767)
        throw platform::VbError(platform::vberr::kOverflow);
    return static_cast<int16_t>(value);
}

// Appends a digit to a size: v becomes v * 10 + d.
void AppendDigit(int16_t &field, QChar digit) { field = Checked(field * 10 + (digit.unicode() - u'0')); }

const QString kNoVersionRow = QStringLiteral("No information found in the database for VERSION = ");

// CPU and part code of the machine type's VERSION row (its first two characters, a number when
// they are one), and CpuKnown; false when there is no row.
bool LookUpCpu(Environment &env, const QString &machineType, tMemCfg &memCfg) {
    refdata::RefDbSession session(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
    platform::db::Statement st(session.database(), u"SELECT CPU, PART_NUM FROM VERSION WHERE VERSION = ? ORDER BY rowid");
    const QString key = vb::Left(machineType, 2);
    const std::optional<double> number = vb::ParseNumber(key);
    st.bindAll({number ? platform::db::Value(*number) : platform::db::Value(key)});
    if (!st.step())
        return false;
    const platform::db::Value cpu = st.column(0);
    const platform::db::Value partNumber = st.column(1);
    if (cpu.isNull() || partNumber.isNull())
        throw platform::VbError(platform::vberr::kInvalidUseOfNull);
    memCfg.CpuType = cpu.toText();
    memCfg.CpuCode = partNumber.toText();
    memCfg.CpuKnown = true;
    return true;
}

// ---- the CPU inventory ("34C" types) ----

// The size on a "Program" or "Primary" line, from the 0-based position on: the first run of digits,
// to the line's end if need be. The field is cleared first, so each line gives its own value.
void ReadSize(const QString &line, qsizetype &at, int16_t &field) {
    field = 0;
    while (at < line.size() && !IsDigit(line[at]))
        ++at;
    while (at < line.size() && IsDigit(line[at]))
        AppendDigit(field, line[at++]);
}

void ReadInventoryLine(const QString &line, tMemCfg &memCfg, LoadContext &context) {
    qsizetype at = 0;
    if (line.contains(u"CPU")) {
        // "CPU       KXPM94   SSC": the second word is the engineering code.
        auto skipBlanks = [&] {
            while (at < line.size() && line[at] == u' ')
                ++at;
        };
        auto word = [&] {
            const qsizetype start = at;
            while (at < line.size() && line[at] != u' ')
                ++at;
            return line.mid(start, at - start);
        };
        skipBlanks();
        word();
        skipBlanks();
        const QString code = word();
        if (code == u"KXPM94" || code == u"KXPM50")
            memCfg.CpuCode = code;
        else
            context.addError(QStringLiteral("WARNING: Unexpected Engineering Code (PEC) code detected for Vanta34C : ") + code);
    }
    if (line.contains(u"Program")) {
        ReadSize(line, at, memCfg.MemSize);
        const int16_t size = memCfg.MemSize;
        if (size != 24 && size != 32 && size != 48 && size != 64)
            context.addError(QStringLiteral("WARNING: Unexpected Program Store value detected : ") + vb::CStr(size));
    }
    if (line.contains(u"Primary")) {
        ReadSize(line, at, memCfg.MemSize2);
        const int16_t size = memCfg.MemSize2;
        if (size != 8 && size != 16)
            context.addError(QStringLiteral("WARNING: Unexpected Primary Flash value detected : ") + vb::CStr(size));
    }
    if (line.contains(u"Flash Boot")) {
        // "Flash Boot        ROM 0C ": the two characters that end the line, blanks aside.
        qsizetype last = line.size();
        while (last > 0 && line[last - 1] == u' ')
            --last;
        if (last >= 3)
            memCfg.FlashBoot = line.mid(last - 2, 2);
    }
}

// ---- the MTYP line ----

// From the file's position on, the first line holding "MTYP" (any case), past the section's end:
// "MTYP 48M" is 48 M-words, "MTYP 16K" and "MTYP 16" 16 K-words. False when there is none, or it
// is the file's last line: the size is then 0 and the unit left as it is.
bool ReadMtyp(vb::TextReader &file, tMemCfg &memCfg) {
    QString line;
    while (!file.atEnd()) {
        line = file.readLine();
        if (vb::UCase(line).contains(u"MTYP"))
            break;
    }
    memCfg.MemSize = 0;
    if (file.atEnd())
        return false;
    const QString trimmed = vb::Trim(line);
    qsizetype at = trimmed.indexOf(u' ');
    if (at >= 0) {
        while (at < trimmed.size() - 1 && trimmed[at] == u' ')
            ++at;
        while (at < trimmed.size() && IsDigit(trimmed[at]))
            AppendDigit(memCfg.MemSize, trimmed[at++]);
    }
    const QChar unit = trimmed.isEmpty() ? QChar() : trimmed.back();
    memCfg.MemUnit = unit == u'M' || unit == u'm' ? QStringLiteral("M-words") : QStringLiteral("K-words");
    return true;
}

// ---- the MCFN lines (large systems) ----

// The numbers of a line from the 0-based position on, each digit handed to put with the number's
// place (1, 2, ...); their count, or none when something other than a digit follows blanks (blanks
// that run to the end of the line included). The last character only ends the line: a blank there
// is no number.
std::optional<int> ScanNumbers(const QString &line, qsizetype at, const std::function<void(int, QChar)> &put) {
    int count = 0;
    const qsizetype last = line.size() - 1;
    while (at < last) {
        while (at < line.size() && line[at] == u' ')
            ++at;
        if (at >= line.size() || !IsDigit(line[at]))
            return std::nullopt;
        ++count;
        while (at < line.size() && IsDigit(line[at]))
            put(count, line[at++]);
    }
    return count;
}

// The modules' sizes as read: index 0 holds no module.
void ResetModules(tMemCfg &memCfg, std::size_t count) { memCfg.MemModules.assign(count + 1, 0); }

// Reads the MCFN lines of the CEQU block up to its OVLY line; false when the memory is corrupted.
bool ReadMcfn(vb::TextReader &file, tMemCfg &memCfg) {
    while (!file.atEnd()) {
        QString line = file.readLine();
        if (line.contains(u"MCFN")) {
            if (memCfg.CpuType == u"CP PII") {
                // "MCFN     256": one size.
                ResetModules(memCfg, 0);
                const QString size = vb::Trim(vb::Mid(vb::Trim(line), 5));
                if (size.isEmpty() || !IsDigit(size[0]))
                    return false;
                memCfg.MemSize = 0;
                for (qsizetype at = 0; at < size.size() && IsDigit(size[at]); ++at)
                    AppendDigit(memCfg.MemSize, size[at]);
                memCfg.MemSize2 = 0;
                return true;
            }
            if (memCfg.CpuType == u"68030") {
                // "MCFN     8 8 8 8 0 0": six modules on the line.
                ResetModules(memCfg, 6);
                const qsizetype start = line.indexOf(u"MCFN") + 4;
                const std::optional<int> count = ScanNumbers(line, start, [&](int k, QChar d) {
                    if (k <= 6)
                        AppendDigit(memCfg.MemModules[k], d);
                });
                if (count != 6)
                    return false;
                int sum = memCfg.MemSize;
                for (int k = 1; k <= 6; ++k)
                    sum += memCfg.MemModules[k];
                memCfg.MemSize = Checked(sum);
            } else {
                // The next line: eight modules, the flash and the total.
                ResetModules(memCfg, 8);
                line = file.readLine();
                memCfg.MemSize2 = 0;
                int16_t total = 0;
                const std::optional<int> count = ScanNumbers(line, 0, [&](int k, QChar d) {
                    if (k <= 8)
                        AppendDigit(memCfg.MemModules[k], d);
                    else if (k == 9)
                        AppendDigit(memCfg.MemSize2, d);
                    else if (k == 10)
                        AppendDigit(total, d);
                });
                if (count != 10)
                    return false;
                memCfg.MemSize = Checked(total - memCfg.MemSize2);
            }
        }
        if (line.contains(u"OVLY"))
            break;
    }
    return true;
}

}  // namespace

void GetMemoryConfigSmall(const analysis::SectionIndex &index, const QString &release, tMemCfg &memCfg,
                          const QString &machineType, const QString &systemType, bool cinvNoCpu, Environment &env,
                          LoadContext &context) {
    constexpr int code = comperr::kMemoryConfigSmall;
    analysis::Reading(code, [&] {
        if (!LookUpCpu(env, machineType, memCfg))
            throw ComponentError(comperr::kMemoryConfigSmall, kNoVersionRow + machineType);
        if (vb::Val(machineType) == 14) {
            const double r = vb::Val(release);
            if (r <= 18)
                memCfg.CpuType = QStringLiteral("Vanta 34 CPU");
            else if (r >= 19)
                memCfg.CpuType = QStringLiteral("Vanta 34E CPU");
        }
        if (systemType.contains(u"34C")) {
            memCfg.MemUnit = QStringLiteral("M-Bytes");
            if (cinvNoCpu) {
                memCfg.MemSize = 0;
                memCfg.MemSize2 = 0;
                context.addError(QStringLiteral("WARNING: Memory Configuration is not available"));
                return;
            }
            SectionReader section(index, SectionTag::Cinv, code, kPurpose);
            while (std::optional<QString> line = section.nextLine())
                ReadInventoryLine(*line, memCfg, context);
            if (section.endingLine())
                ReadInventoryLine(*section.endingLine(), memCfg, context);
        } else {
            memCfg.MemSize2 = 0;
            memCfg.MemSize = 0;
            memCfg.MemUnit.clear();
            SectionReader section(index, SectionTag::Cfn, code, kPurpose);
            ReadMtyp(section.file(), memCfg);
        }
    });
}

void GetMemoryConfigLarge(const analysis::SectionIndex &index, tMemCfg &memCfg, const QString &machineType,
                          bool noCequ, Environment &env, LoadContext &context) {
    constexpr int code = comperr::kMemoryConfigLarge;
    analysis::Reading(code, [&] {
        if (!LookUpCpu(env, machineType, memCfg))
            throw ComponentError(comperr::kMemoryConfigLarge, kNoVersionRow + machineType);
        if (memCfg.CpuType != u"N/A") {
            memCfg.MemUnit = QStringLiteral("M-Bytes");
            if (noCequ) {
                context.addError(QStringLiteral("WARNING: Memory Configuration is not available - Flash and DRAM are not available"));
                memCfg.MemSize2 = 0;
                memCfg.MemSize = 0;
                memCfg.CpuKnown = false;
                return;
            }
            SectionReader section(index, SectionTag::Cequ, code, kPurpose);
            if (!ReadMcfn(section.file(), memCfg)) {
                context.addError(
                    QStringLiteral("WARNING: Memory Configuration corrupted - Flash and DRAM capacity are not available"));
                ResetModules(memCfg, 0);
                memCfg.MemSize = 0;
                memCfg.MemSize2 = 0;
                memCfg.CpuKnown = false;
            }
        } else {
            memCfg.MemSize = 0;
            memCfg.MemUnit.clear();
            ResetModules(memCfg, 0);
            SectionReader section(index, SectionTag::Cfn, code, kPurpose);
            if (!ReadMtyp(section.file(), memCfg))
                memCfg.CpuKnown = false;
        }
    });
}

}  // namespace modFBPRls
