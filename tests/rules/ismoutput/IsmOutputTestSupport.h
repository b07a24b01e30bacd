// What the ISM output tests share: the program's 27 ISM objects and the columns of ISM_OUTPUT.
#pragma once

#include "analysis/IsmLimits.h"
#include "platform/script/HostObject.h"
#include "rules/clsISM.h"
#include "rules/clsSharedData.h"

#include <QString>

#include <memory>
#include <vector>

namespace ismoutputtest {

// The 27 ISM objects in the program's fixed order, named as the program names them; a name can
// be left out (its object keeps the empty name) to show a lookup that finds nothing.
inline std::vector<std::shared_ptr<clsISM>> IsmObjects(const QString &leftOut = QString()) {
    std::vector<std::shared_ptr<clsISM>> isms;
    for (const modFBPRls::IsmTableRow &row : modFBPRls::IsmTable()) {
        auto ism = std::make_shared<clsISM>();
        if (row.name.toString() != leftOut)
            ism->sName = row.name.toString();
        ism->sTypeInSummary = row.typeInSummary.toString();
        ism->iIndexInSummary = row.indexInSummary;
        isms.push_back(std::move(ism));
    }
    return isms;
}

// The objects into the shared-data object's collection, position n holding index n - 1.
inline void Hand(clsSharedData &shared, const std::vector<std::shared_ptr<clsISM>> &isms) {
    shared.colSystemISMs->clear();
    for (const auto &ism : isms)
        shared.colSystemISMs->append(script::ObjectRef(ism));
}

inline const QString kOutputColumns = QStringLiteral(
    "INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2, "
    "TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary, Comment, PlainCalculation) VALUES ");

}  // namespace ismoutputtest
