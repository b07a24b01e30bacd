// Repackaging by service level: the list operations, the level selection with its combined
// levels, and the five steps on the packages of the generated samples with the delivered feature
// sets.
#include "analysis/Repackaging.h"

#include "analysis/PackageList.h"
#include "analysis/logfile/SectionIndex.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "refdata/FeatureSets.h"
#include "refdata/RefDatabases.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using modRePackaging::PackageList;
using Matrix = state::Array2D<int16_t>;

// A feature-sets matrix of levels 0 to `levels` and features 0 to `lastFeature`; each listed
// feature is included by the levels given.
Matrix FeatureSets(int levels, int lastFeature, const std::map<int, std::vector<int>> &included) {
    // Both arguments are upper bounds, not sizes: FeatureSets(6, 20) has a cell (6, 20). Cells not
    // set below must read 0, which means that the level does not include the feature.
    Matrix m(levels, lastFeature);
    // The map is keyed by feature, the matrix by level first: the entry {11, {3, 4, 5, 6}} sets
    // (3, 11) to (6, 11).
    for (const auto &[feature, inLevels] : included)
        for (int level : inLevels)
            m(level, feature) = 1;
    return m;
}

// The placed features of a level matrix as (level, feature) per slot, the spare slot checked apart.
std::vector<std::pair<int, int>> Placed(const Matrix &levelMatrix) {
    std::vector<std::pair<int, int>> placed;
    // The last column is the spare slot, so its index is also the number of real slots: with three
    // features the columns run from 0 to 3 and 0 to 2 are read.
    const int spareSlot = levelMatrix.ubound(2);
    for (int k = 0; k < spareSlot; ++k) {
        // A column without an entry stays (0, 0). If a column held entries in several rows, the
        // highest level would be the one reported, because later rows overwrite earlier ones.
        std::pair<int, int> at{0, 0};
        for (int v = 0; v <= levelMatrix.ubound(1); ++v)
            if (levelMatrix(v, k) != 0)
                at = {v, levelMatrix(v, k)};
        placed.push_back(at);
    }
    for (int v = 0; v <= levelMatrix.ubound(1); ++v)
        EXPECT_EQ(levelMatrix(v, spareSlot), 0) << "the spare slot, row " << v;
    return placed;
}

// The edge cases of the repackaging, one table: list differences, splits and level selections.
TEST(RepackagingTest, edgeCases) {
    // Chooses the function under test. Split stands for three functions that must give the same
    // result.
    enum class Op { Difference, Split, Select };
    // One row for any of the operations. Reference and list are inputs, out and in the expected
    // results; a field that an operation does not use is not checked, such as `in` for Difference.
    // The defaults let the list rows stop early.
    struct Case {
        const char *name;
        Op op;
        PackageList reference;  // Difference, Split
        PackageList list;       // the walked list; Select: the required features
        PackageList out;        // not found (Difference: the result); Select: not in region
        PackageList in;         // found
        Matrix featureSets = {};
        double release = 25.4;
        int chosen = 0;
        std::vector<std::pair<int, int>> placed = {};
        QStringList warnings = {};
    };
    // The lowest levels are 2 for feature 10 and 3 for features 11 and 12; the highest of these,
    // 3, is the level chosen.
    const Matrix twoThreeThree = FeatureSets(6, 20, {{10, {2, 3}}, {11, {3, 4, 5, 6}}, {12, {3}}});
    // Neither level includes both features: 10 is in level 3 alone and 11 in level 5 alone. Below
    // release 26 this pair gives the combined level 7, from 26 on it stays at 5.
    const Matrix threeAndFive = FeatureSets(6, 20, {{10, {3}}, {11, {5}}});
    // Differs from the matrix above only in that feature 10 is in level 6 too, which is enough to
    // prevent the combination: 5 is chosen, not 7.
    const Matrix threeSixAndFive = FeatureSets(6, 20, {{10, {3, 6}}, {11, {5}}});
    // The counterpart for release 26 and up, where levels 3 and 4 combine to 5; below 26 the
    // choice stays at 4.
    const Matrix threeAndFour = FeatureSets(6, 20, {{10, {3}}, {11, {4}}});
    // The last element of a reference list is its spare slot and is not compared: {5, 7} finds
    // only 5, {5, 7, 0} finds both. The walked list has no such slot, so its last element counts.
    // A result without entries is the single slot {0}, not an empty list.
    const std::vector<Case> cases = {
        {"an empty reference finds nothing (difference)", Op::Difference, {0}, {3, 5, 3}, {3, 5, 3}, {}},
        {"an empty reference finds nothing (split)", Op::Split, {0}, {3, 5}, {3, 5}, {0}},
        {"a reference with its spare slot finds both", Op::Split, {5, 7, 0}, {5, 7, 9}, {9}, {5, 7}},
        {"a reference without its spare slot misses its last", Op::Split, {5, 7}, {5, 7, 9}, {7, 9}, {5}},
        {"duplicates stay in order", Op::Split, {5, 0}, {3, 5, 3}, {3, 3}, {5}},
        {"one entry is a single slot", Op::Difference, {5, 0}, {5, 8}, {8}, {}},
        {"no entry is the single slot 0", Op::Difference, {5, 8, 0}, {5, 8}, {0}, {}},
        {"the walked list's 0 is walked", Op::Split, {1, 0}, {0, 1, 2}, {0, 2}, {1}},
        {"an empty walked list", Op::Split, {5, 0}, {}, {0}, {0}},
        {"lowest levels 2, 3 and 3", Op::Select, {}, {10, 11, 12}, {0}, {}, twoThreeThree, 25.4, 3,
         {{2, 10}, {3, 11}, {3, 12}}},
        {"below 26: levels 3 and 5 alone combine to 7", Op::Select, {}, {10, 11}, {0}, {}, threeAndFive, 25.4, 7,
         {{3, 10}, {5, 11}}},
        {"below 26: the level-3 feature also in level 6 keeps 5", Op::Select, {}, {10, 11}, {0}, {}, threeSixAndFive,
         25.4, 5, {{3, 10}, {5, 11}}},
        {"from 26: levels 3 and 4 alone combine to 5", Op::Select, {}, {10, 11}, {0}, {}, threeAndFour, 26, 5,
         {{3, 10}, {4, 11}}},
        {"from 26: levels 3 and 5 do not combine", Op::Select, {}, {10, 11}, {0}, {}, threeAndFive, 27, 5,
         {{3, 10}, {5, 11}}},
        {"below 26: levels 3 and 4 do not combine", Op::Select, {}, {10, 11}, {0}, {}, threeAndFour, 25.4, 4,
         {{3, 10}, {4, 11}}},
        {"a feature beyond the matrix is placed at level 1 with a warning", Op::Select, {}, {9999, 10}, {0}, {},
         threeAndFive, 25.4, 3, {{1, 9999}, {3, 10}}, {QStringLiteral("WARNING: Feature not recognized 9999")}},
        {"a negative feature number is not recognized", Op::Select, {}, {-4}, {0}, {}, threeAndFive, 25.4, 1, {{1, -4}},
         {QStringLiteral("WARNING: Feature not recognized -4")}},
        {"a feature no level includes is not in region", Op::Select, {}, {7, 10, 8}, {7, 8}, {}, threeAndFive, 25.4, 3,
         {{3, 10}}},
        {"nothing placed", Op::Select, {}, {7}, {7}, {}, threeAndFive, 25.4, 0, {}},
        {"fewer levels than the combined check reads count 0", Op::Select, {}, {10, 11}, {0}, {},
         FeatureSets(4, 20, {{10, {3}}, {11, {4}}}), 25.4, 4, {{3, 10}, {4, 11}}},
        {"a matrix of level 0 only: every feature beyond it", Op::Select, {}, {0, 3}, {0}, {}, Matrix(0, 0), 25.4, 1,
         {{1, 3}}, {QStringLiteral("WARNING: Feature not recognized 3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with leftovers, so a function that appends to them, or leaves them
        // untouched when nothing is found, fails.
        PackageList out{42, 42}, in{42};
        switch (c.op) {
        case Op::Difference:
            modRePackaging::GetListDifference(c.reference, c.list, out);
            EXPECT_EQ(out, c.out);
            break;
        case Op::Split:
            for (const auto split : {&modRePackaging::SplitByMembership, &modRePackaging::SplitByMembership2,
                                     &modRePackaging::SplitByMembership3}) {
                // Refilled for each function; otherwise the correct result of the previous one
                // would hide a function that writes nothing.
                out = {42, 42};
                in = {42};
                split(c.reference, c.list, out, in);
                EXPECT_EQ(out, c.out);
                EXPECT_EQ(in, c.in);
            }
            break;
        case Op::Select: {
            LoadContext context;
            // The matrix comes in with the wrong size and a stray 99, so the selection has to size
            // and clear it anew. A 99 left behind would show up in the result of Placed.
            Matrix levelMatrix(2, 2);
            levelMatrix(1, 1) = 99;
            // The level must be written even when no feature is placed; that row expects 0, not
            // this start value.
            int16_t chosen = 42;
            modRePackaging::SelectPackageLevels(c.featureSets, c.list, out, levelMatrix, chosen, c.release, context);
            EXPECT_EQ(out, c.out);
            EXPECT_EQ(chosen, c.chosen);
            EXPECT_EQ(Placed(levelMatrix), c.placed);
            // A matrix of level 0 only is exempt: its unrecognized feature is still placed at
            // level 1, so the result needs more rows than the feature sets have.
            if (!c.featureSets.isEmpty() && c.featureSets.ubound(1) >= 1) {
                EXPECT_EQ(levelMatrix.ubound(1), c.featureSets.ubound(1)) << "levels 0 to L";
            }
            // Compares the whole list, so rows without expected warnings also prove that none was
            // issued.
            EXPECT_EQ(context.errors(), c.warnings);
            break;
        }
        }
    }
}

// The result may be written over the walked list.
TEST(RepackagingTest, theResultMayBeTheWalkedList) {
    // Clearing the output before reading the input would lose the list here and give {0} instead
    // of {3, 3}.
    PackageList list{3, 5, 3};
    modRePackaging::GetListDifference({5, 0}, list, list);
    EXPECT_EQ(list, (PackageList{3, 3}));
    PackageList other;
    // Now the walked list is also the output for the found entries. Both 3s are found, so it keeps
    // its content, and the list of those not found becomes the single slot {0}.
    modRePackaging::SplitByMembership({3, 0}, list, other, list);
    EXPECT_EQ(list, (PackageList{3, 3}));
    EXPECT_EQ(other, (PackageList{0}));
}

// Takes state_ and delivered() from the reader fixture; the class of its own gives these tests
// their own suite name.
class RepackagingSamplesTest : public readertest::ReaderTest {};

// The five steps on both samples with the delivered feature sets of release 25.40: OPTF and CUST
// are exceptions, MSMN optional, the machine type's own packages system specific, and every other
// package required at its lowest level (1 + n mod 6 in the delivered rows; BASIC, SUPP and the
// placeholder 0 at level 1, CDR too). Both runs agree.
TEST_F(RepackagingSamplesTest, samplesGiveTheirServiceLevelSplit) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    for (const loggen::SystemDescription &system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        // The second system must not see packages or results of the first, so the log data is
        // reset and the region, site, target and release are set again on each pass.
        state_.resetLogData();
        state_.region.gsRegion = QStringLiteral("EUROPE");
        state_.region.gsSiteLocation = system.siteLocation;
        state_.control.gsTargetRelease = QStringLiteral("25.40");
        state_.identity.gsReleaseMajor = system.release;
        LoadContext context;
        // This has to come before the repackaging, which sorts the packages found in the capture
        // into its result lists.
        modFBPRls::GetFeatureList(analysis::SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(system))),
                                  state_, system.genericSuffix, context);
        FeatureState &f = state_.features;
        const QString systemClass = system.small ? QStringLiteral("VNT34") : QStringLiteral("LARGE");
        const auto machine = static_cast<int16_t>(system.machineType.toInt());
        modTools::LoadFeatureSets(state_, QStringLiteral("25.40"), systemClass, machine, f.gaRlsRetiredPkgs,
                                  f.gaRlsExceptPkgs, f.gaRlsOptionPkgs, f.gaFeatureSets, f.gaPkgNames, f.gaRlsSystemPkgs);
        // Same release, class and machine type as the call above, but written to the gaTgt lists.
        // That is why both runs below can be held against the same expected lists.
        modTools::LoadFeatureSets(state_, QStringLiteral("25.40"), systemClass, machine, f.gaTgtRetiredPkgs,
                                  f.gaTgtExceptPkgs, f.gaTgtOptionPkgs, f.gaTgtFeatureSets, f.gaTgtPkgNames,
                                  f.gaTgtSystemPkgs);

        const std::vector<int> own = system.small ? std::vector<int>{4} : std::vector<int>{298};
        // required begins with 0 because the empty slot 0 of the package list passes through the
        // steps like a package and ends up there. The system-specific list gets no such entry.
        PackageList systemSpecific, required{0};
        for (const loggen::Package &p : system.packages) {
            // The machine type's own package is taken out first. Packages 1 and 2 go into neither
            // expected list, being exceptions, and MSMN is expected as 370 among the optional
            // ones. The order of the sample is kept, since the results are compared element by
            // element.
            if (std::find(own.begin(), own.end(), p.number) != own.end())
                systemSpecific.push_back(static_cast<int16_t>(p.number));
            else if (p.number != 1 && p.number != 2 && p.mnemonic != QLatin1String("MSMN"))
                required.push_back(static_cast<int16_t>(p.number));
        }
        // Keeps the checks below from passing on a sample with hardly any packages; the count
        // includes the placeholder 0.
        ASSERT_GT(required.size(), 90u);
        // Package 7 gives 1 + 1 = 2 and package 11 gives 1 + 5 = 6. Packages 4 and 131 would come
        // out at 5 and 6 by the formula but are included from level 1.
        const auto levelOf = [](int n) { return n == 0 || n == 4 || n == 131 ? 1 : 1 + n % 6; };

        modRePackaging::RepackageRelease(state_, context);
        EXPECT_EQ(f.gaRetiredFeatures, PackageList{0});
        EXPECT_EQ(f.gaSystemSpecificFeatures, systemSpecific);
        EXPECT_EQ(f.gaOptionalFeatures, PackageList{370});
        EXPECT_EQ(f.gaRequiredFeatures, required);
        EXPECT_EQ(f.gaFeaturesNotInRegion, PackageList{0});
        EXPECT_EQ(f.giServiceLevel, 6);
        // An upper bound equal to the list size means one column per required package plus the
        // spare one. ASSERT, because the loop below indexes these columns.
        ASSERT_EQ(f.gaLevelMatrix.ubound(2), static_cast<int>(required.size()));
        for (size_t k = 0; k < required.size(); ++k)
            EXPECT_EQ(f.gaLevelMatrix(levelOf(required[k]), static_cast<int>(k)), required[k]) << required[k];

        modRePackaging::RepackageTarget(state_, context);
        EXPECT_EQ(f.gaTgtRetiredFeatures, PackageList{0});
        EXPECT_EQ(f.gaTgtSystemSpecificFeatures, systemSpecific);
        EXPECT_EQ(f.gaTgtOptionalFeatures, PackageList{370});
        // Read from gaRequiredFeatures again, the member already checked after the release run;
        // the other results of the target run have gaTgt members of their own.
        EXPECT_EQ(f.gaRequiredFeatures, required);
        EXPECT_EQ(f.gaTgtFeaturesNotInRegion, PackageList{0});
        EXPECT_EQ(f.giTgtServiceLevel, 6);
        EXPECT_EQ(f.gaTgtLevelMatrix.ubound(2), static_cast<int>(required.size()));
        EXPECT_TRUE(context.errors().isEmpty());
    }
}

// The loader's lists (element 0 holding 0, numbers from index 1) are read for their numbers: the
// last number of each is found, the placeholders find nothing, and a package 0 among the numbers
// finds a package 0 of the system, never the empty slot 0 of gaPackages.
TEST_F(RepackagingSamplesTest, theLoadersListsAreReadForTheirNumbers) {
    // Traced for the first row: of packages 1, 2, 4, 7, 9 and 12, the retired list takes 12, the
    // exceptions 1 and 2, and the options 4 and 9. Package 7 and the empty slot 0 remain, giving
    // {0, 7}. In the last row package 1 is both system specific and an exception, and is expected
    // as system specific.
    const struct {
        const char *name;
        bool package0;  // the system has package 0 (after the empty slot 0)
        PackageList retired, system, options;
        PackageList retiredFeatures, systemFeatures, optionalFeatures, required;
        // It is 2 in every row, because package 7 is included at level 2 and the empty slot only
        // at level 1.
        int16_t level;
    } cases[] = {
        {"no package 0", false, {0, 12}, {0, 0}, {0, 4, 9}, {12}, {0}, {4, 9}, {0, 7}, 2},
        {"package 0 listed, not on the system", false, {0, 0, 12}, {0, 0}, {0, 0, 4, 9}, {12}, {0}, {4, 9}, {0, 7}, 2},
        {"package 0 optional", true, {0, 12}, {0, 0}, {0, 0, 4, 9}, {12}, {0}, {0, 4, 9}, {0, 7}, 2},
        {"package 0 retired", true, {0, 0, 12}, {0, 0}, {0, 4, 9}, {0, 12}, {0}, {4, 9}, {0, 7}, 2},
        {"package 0 system specific", true, {0, 12}, {0, 0, 1}, {0, 4, 9}, {12}, {0, 1}, {4, 9}, {0, 7}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state_.resetLogData();
        state_.control.gsTargetRelease = QStringLiteral("25.40");
        FeatureState &f = state_.features;
        // With package0 the list starts with two zeros: the first is the empty slot, which must
        // stay in the required list, and the second is the real package, which must go to the list
        // that names it.
        f.gaPackages = c.package0 ? PackageList{0, 0, 1, 2, 4, 7, 9, 12} : PackageList{0, 1, 2, 4, 7, 9, 12};
        f.gaRlsRetiredPkgs = c.retired;
        f.gaRlsSystemPkgs = c.system;
        f.gaRlsExceptPkgs = {0, 1, 2};
        f.gaRlsOptionPkgs = c.options;
        // Feature 0 needs a level here, since a feature that no level includes is moved to those
        // not in region, and the empty slot would then be missing from the required list.
        f.gaFeatureSets = FeatureSets(6, 20, {{0, {1}}, {7, {2}}});
        LoadContext context;
        modRePackaging::RepackageRelease(state_, context);
        EXPECT_EQ(f.gaRetiredFeatures, c.retiredFeatures);
        EXPECT_EQ(f.gaSystemSpecificFeatures, c.systemFeatures);
        EXPECT_EQ(f.gaOptionalFeatures, c.optionalFeatures);
        EXPECT_EQ(f.gaRequiredFeatures, c.required);
        EXPECT_EQ(f.giServiceLevel, c.level);
    }
}

}  // namespace
