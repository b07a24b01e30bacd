// clsCalculISM: the fixed formulas of the seven calculated ISMs.
//
// The digital, analogue, ACD-agent, wireless, CLASS, wireless-visitor and internet figures of a
// system come from its set counts, which the program puts into the worker's shared-data object.
// Three formulas leave the unconfigured units out on special sites: site "US", a release above
// 25.3 in region "CALA", and a small system ("34" in its type) at site "Canada" (for the analogue
// and digital figures only from release 25.3). The figures are not clipped: the ACD-agent,
// analogue and digital ones can be negative, and the callers decide what to do with them.
//
// The worker also reads the formula rows of CALCUL_ISM and rewrites them with the aliases of
// ALIAS_CALCULS_ISM; nothing evaluates those rows and CreateScript writes nothing from them.
#pragma once

#include "rules/clsSharedData.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One row of CALCUL_ISM.
class clsCalculISMDetails {
public:
    QString Condition;
    QString Expression;
    QString ISM_Name;
};

class clsCalculISM {
public:
    // Makes its own shared-data object and an empty row list.
    clsCalculISM();

    // The figures as text in the sign-position form: " 12", " 0", "-3".
    QString calculateInternet() const;  // i_IP_set
    QString calculateVisitor() const;   // i_wireless_visitors
    QString calculateClass() const;     // i_class_sets
    QString calculateWireless() const;
    QString calculateACD_Agent() const;
    // The figures as whole numbers.
    int32_t calculateAnalog() const;
    int32_t calculateDigital() const;

    // The rows read from CALCUL_ISM; held by reference, so a list set here is the caller's own.
    const std::shared_ptr<std::vector<clsCalculISMDetails>> &colAllCalculISMs() const { return rows_; }
    void setColAllCalculISMs(std::shared_ptr<std::vector<clsCalculISMDetails>> rows) { rows_ = std::move(rows); }
    // The object the formulas read; held by reference.
    const std::shared_ptr<clsSharedData> &SharedData() const { return sharedData_; }
    void setSharedData(std::shared_ptr<clsSharedData> shared) { sharedData_ = std::move(shared); }

    // Appends one row per CALCUL_ISM row, lowest Priority first (the list is not emptied first).
    // True when every row was read; false on any failure, an empty table included.
    bool getCalculISM();
    // Rewrites the Expression of every row with the EXPRESSION aliases, each alias replacing all
    // occurrences of its word (letter case counts). True when every row was done.
    bool replaceAlias();
    // Always the empty text.
    QString CreateScript() const { return QString(); }

    // Why the last getCalculISM or replaceAlias returned false; empty after a success.
    const QString &lastFailure() const { return lastFailure_; }

private:
    const clsSharedData &shared() const;
    std::shared_ptr<clsSharedData> sharedData_;
    std::shared_ptr<std::vector<clsCalculISMDetails>> rows_;
    QString lastFailure_;
};
