// The desired service level of the upgrade screen, without widgets: the entries of the level
// list, the features lost and gained with a chosen level, the texts of the lost-features box and
// its caption, and the three service-level lines of the Summary report file.
//
// The screen's lstService handler feeds its selection in and puts the result into its controls:
//   LevelChoice choice = ChooseLevel(state.features, equivalent, desired, selectedIndex);
//   txtLostPkg->setPlainText(choice.lostText);
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct FeatureState;

namespace upgscreen {

// The names of the selectable levels of a CHILDREN text ("3;2;1;"): each numeric piece before a
// ";" names the level of that number; a piece that is not numeric is passed over, and so is a
// last piece without its ";" when it is the last character (one digit).
QStringList SelectableLevelNames(const QString &children, const QStringList &serviceNames);

// What choosing a level gives.
struct LevelChoice {
    std::vector<int16_t> removed{0};  // gaFeaturesRemoved: lost features the system uses
    std::vector<int16_t> added{0};    // gaFeaturesAdded: features of the level not yet used
    bool lostShown = false;           // txtLostPkg and lblostPkg visible
    QString lostText;                 // txtLostPkg, a line feed after every seventh number
    QString count;                    // the count for the caption, empty when none was counted
};

// The choice of level d (an index of gaServiceNames) against the equivalent level e. For the
// first entry of the list (firstEntry) nothing is lost. A level whose row the feature sets lack
// raises the runtime's subscript error.
LevelChoice ChooseLevel(const FeatureState &features, int e, int d, bool firstEntry);

// The lost-features caption with the count in brackets: "Lost Features:" gives
// "Lost Features:(3)", and a caption that already has a bracket has its count replaced.
QString LostCaption(const QString &caption, const QString &count);

// The lost-features text cut after each "-" and joined again with a line feed after every seventh
// piece.
QString WrapLostText(const QString &text);

// Rewrites the three service-level lines of the Summary report file: the desired-level piece of
// the remembered level becomes the new level's, the removed and added lines are written whole.
// Written once through the replacing writer; a failure is raised and leaves the file as it was.
void PatchServiceLines(const QString &path, const QString &remembered, const QString &level,
                       const std::vector<int16_t> &removed, const std::vector<int16_t> &added);

}  // namespace upgscreen
