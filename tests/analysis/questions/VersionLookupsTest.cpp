// The look-ups of table VERSION behind the ISM values editor: the generic of a system and CPU,
// system and CPU of a generic, values as bound parameters, the database closed on every path.
#include "analysis/VersionLookups.h"

#include "platform/Errors.h"
#include "refdata/readers/ReaderFixture.h"
#include "support/Failures.h"

#include <gtest/gtest.h>

namespace {

// The rows are chosen for the cases below. Generic 31 is stored before 30 for the same system and
// CPU, so taking the first stored row differs from taking the lowest number. Generic 10 can be
// found by its OPTION as well as its SYSTEM, and 40 has nothing but Null cells beside its number.
const QString kRows = QStringLiteral(
    "INSERT INTO VERSION (VERSION, SYSTEM, OPTION, CPU) VALUES\n"
    "  (10, 'ZT-4 ST', 'Vanta 43/43A', '68020'),\n"
    "  (15, 'Vanta 89', NULL, 'CP3'),\n"
    "  (16, 'Vanta 78', NULL, 'CP3'),\n"
    "  (17, 'Vanta 89', NULL, 'CP4'),\n"
    "  (31, 'Vanta 61', NULL, 'CPX'),\n"
    "  (30, 'Vanta 61', NULL, 'CPX'),\n"
    "  (40, NULL, NULL, NULL);\n");

class VersionLookupsTest : public readertest::ReaderTest {
protected:
    // The base class sets up first, then the path is pointed at a database holding the rows above.
    // This runs anew for each test, so a test may change the path without affecting the others.
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), kRows);
    }
};

// The system text is matched against SYSTEM or OPTION, together with the CPU, and no match gives
// an empty optional instead of an error. The empty system must not match the Null OPTION of rows
// 15 and 16, which share its CPU.
TEST_F(VersionLookupsTest, genericOfASystemOrOptionAndCpu) {
    const struct {
        QString system, cpu;
        std::optional<QString> generic;
    } cases[] = {
        {QStringLiteral("Vanta 89"), QStringLiteral("CP3"), QStringLiteral("15")},
        {QStringLiteral("Vanta 89"), QStringLiteral("CP4"), QStringLiteral("17")},
        {QStringLiteral("Vanta 43/43A"), QStringLiteral("68020"), QStringLiteral("10")},  // by its OPTION
        {QStringLiteral("Vanta 61"), QStringLiteral("CPX"), QStringLiteral("31")},        // the first stored row
        {QStringLiteral("Vanta 89"), QStringLiteral("68020"), std::nullopt},
        {QString(), QStringLiteral("CP3"), std::nullopt},
        {QStringLiteral("x' or '1'='1"), QStringLiteral("CP3"), std::nullopt},  // a value, never SQL text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.system + QStringLiteral(" / ") + c.cpu).toStdString());
        EXPECT_EQ(analysis::GenericOfSystem(state_.env, c.system, c.cpu), c.generic);
        expectClosed();
    }
}

// A generic that is not stored gives an empty optional, while generic 40 is found and gives two
// empty texts. Callers have to test the optional, not the texts. Blanks around the number are
// accepted.
TEST_F(VersionLookupsTest, systemAndCpuOfAGeneric) {
    const struct {
        QString generic;
        bool found;
        QString system, cpu;
    } cases[] = {
        {QStringLiteral("16"), true, QStringLiteral("Vanta 78"), QStringLiteral("CP3")},
        {QStringLiteral(" 17 "), true, QStringLiteral("Vanta 89"), QStringLiteral("CP4")},
        {QStringLiteral("40"), true, QString(), QString()},  // Null cells read as empty texts
        {QStringLiteral("99"), false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.generic.toStdString());
        const auto found = analysis::SystemCpuOfGeneric(state_.env, c.generic);
        // The assertion ends the test on a mismatch, so the texts are compared only where the case
        // expects a row.
        ASSERT_EQ(found.has_value(), c.found);
        if (found) {
            EXPECT_EQ(found->system, c.system);
            EXPECT_EQ(found->cpu, c.cpu);
        }
        expectClosed();
    }
}

// The generic must be a whole number, and anything else raises a type mismatch instead of counting
// as not found. That covers an empty text, a fraction, a number followed by other text, and 1e400,
// which is beyond what a double can hold.
TEST_F(VersionLookupsTest, aGenericThatIsNoWholeNumberFails) {
    for (const QString &generic : {QString(), QStringLiteral("abc"), QStringLiteral("15.5"), QStringLiteral("15 or 1=1"),
                                   QStringLiteral("1e400")}) {
        SCOPED_TRACE(generic.toStdString());
        EXPECT_EQ(testsupport::FailureOf([&] { analysis::SystemCpuOfGeneric(state_.env, generic); }),
                  platform::vberr::kTypeMismatch);
        // Checked after the failure as well, since an exception leaves the look-up by another path
        // than a result does.
        expectClosed();
    }
}

TEST_F(VersionLookupsTest, aMissingDatabaseFailsAndLeavesNothingOpen) {
    // Nothing creates this file in the scratch folder, so opening it has to fail. The tests ask
    // for some failure, not for a particular error number.
    state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("none.mdb"));
    EXPECT_NE(testsupport::FailureOf([&] { analysis::GenericOfSystem(state_.env, QStringLiteral("Vanta 89"),
                                                                     QStringLiteral("CP3")); }),
              0);
    EXPECT_NE(testsupport::FailureOf([&] { analysis::SystemCpuOfGeneric(state_.env, QStringLiteral("16")); }), 0);
    // One check after both calls is enough, because a database left open by either of them would
    // still be open here.
    expectClosed();
}

}  // namespace
