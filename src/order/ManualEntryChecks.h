// The entry checks of the manual order builder: what the user chose and typed is judged before an
// order file may be written. The checks run in a fixed order: the required fields (nothing else
// runs while one is empty), the ISM values against the limits of ISM_DEFAULT, the FNF rules, the
// consistency of generic, system type and CPU by table VERSION, and two regional rules.
//
// The findings are lines for the builder's "ERRORS LIST" and the names of the marker pictures to
// show beside the faulty fields. No widgets: the builder window applies them.
#pragma once

#include "order/ManualOrderFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

struct Environment;

namespace frmBuildTLI {

// One row of the ISM check table: the ISM_DEFAULT name, the box's text, the marker's name and the
// exceeded flag ("0", "1" once the limit reader finds the value above its limit).
struct IsmCheckRow {
    QString name;
    QString text;
    QString marker;
    QString flag = QStringLiteral("0");
};

// One exceeded ISM: its name, the MAX_LIMIT text and the entered text.
struct ExceededIsm {
    QString name;
    QString limit;
    QString value;
};

// The sixteen ISM boxes in the order of the check table: the box's name, the ISM_DEFAULT name,
// the marker's name and the box's text in the record.
struct IsmBox {
    const char *box;
    const char *ismName;
    const char *marker;
    QString ManualBoxes::*text;
};
const std::vector<IsmBox> &IsmBoxes();

// The number a box's text begins with, written without blanks: "" and "abc" give "0", "12xy"
// gives "12", "007" gives "7", "1.5" stays "1.5".
QString LeadingNumber(const QString &text);

// The required-fields mask: 1 release, 2 generic, 4 system type, 8 CPU, 32 media type, 64 desired
// service level, each set when that field is empty.
int32_t GetMissingFields(const ManualBoxes &boxes);
bool matchbit(uint8_t mask, uint8_t bit);

// Reads the limit of every row (TLScripts61.mdb) and flags the rows whose value is above it; True
// when none is. A missing row or a limit of "N/A" raises 2003; any failure is shown in a critical
// box titled gsAppTitle and raised again.
bool ReadISMLimits(Environment &env, std::vector<ExceededIsm> &exceeded, const QString &systemType,
                   const QString &targetRelease, std::vector<IsmCheckRow> &table, bool cpuIsMsc);

bool CheckFNFSystemType(bool fnf, const QString &systemType);
bool CheckFNFRelease(bool fnf, const QString &release);

// The VERSION rules (TLMain61.mdb): the value under test, the other choice, and the values the
// rule gathered. A database failure ends the rule as failed with what was gathered so far.
bool GetSystemTypesOfGeneric(Environment &env, const QString &systemType, const QString &generic, QStringList &list);
bool GetGenericsOfSystemType(Environment &env, const QString &generic, const QString &systemType, QStringList &list);
bool GetCPUsOfGeneric(Environment &env, const QString &cpu, const QString &generic, QStringList &list);
bool GetGenericsOfCPU(Environment &env, const QString &generic, const QString &cpu, QStringList &list);
bool GetCPUsOfSystemType(Environment &env, const QString &cpu, const QString &systemType, QStringList &list);
bool GetSystemTypesOfCPU(Environment &env, const QString &systemType, const QString &cpu, QStringList &list);

struct OptionalFeatures {
    bool f22 = false, f57 = false, f197 = false, f248 = false, f405 = false;
};
bool CheckOptional197Region(const OptionalFeatures &features, const QString &siteLocation, QStringList &messages);
bool CheckDSNRegion(int32_t dsnIndex, const QString &siteLocation, QStringList &messages);

// The service-level names of FEAT_LEVEL for release 25.00 (installed) or 27.00, in level order,
// each handed to add as read. Any database failure ends the reading silently.
void ReadServiceLevels(Environment &env, bool installed, const std::function<void(const QString &)> &add);

struct CheckFindings {
    QStringList lines;    // the ERRORS LIST, in order
    QStringList markers;  // the markers to show, in the order of the findings
    bool passed() const { return lines.isEmpty(); }
};

// The whole check. The ISM box texts of boxes are rewritten as their leading numbers first (they
// stay rewritten). The DSN choice is boxes.optDSN. An error of the ISM limit reader is passed on
// after its box.
CheckFindings CheckEntries(Environment &env, ManualBoxes &boxes, const QString &siteLocation);

}  // namespace frmBuildTLI
