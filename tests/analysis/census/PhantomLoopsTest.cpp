// The phantom loops: the marks that count, small and large systems, the PHANTOM_REF rows, the
// missing section and the failures.
#include "analysis/census/PhantomLoops.h"

#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;

// The expected error number is worked out from the component error itself, so the failure tests
// below compare what FailureOf returns with the number that error really has.
const int kError222 = platform::ComponentError::numberOf(platform::comperr::kPhantomLoops);

tLoop Loop(const char *type, const char *number, const char *flag) {
    return tLoop{QString::fromLatin1(type), QString::fromLatin1(number), QString::fromLatin1(flag)};
}

// The items as texts: numbers bare, texts quoted.
QStringList Items(const QVariantList &items) {
    QStringList texts;
    // The quotes keep the type visible, because toString() alone would make the number 101 and the
    // text "101" look alike. QVariant(40) becomes 40, while an equivalent stored as text becomes
    // "101" with its quotes.
    for (const QVariant &item : items)
        texts << (item.typeId() == QMetaType::QString ? u'"' + item.toString() + u'"' : item.toString());
    return texts;
}

class PhantomLoopsTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The tests depend on which superloops have rows here: 100 has two equivalents, 96 has one
        // with a leading zero and 104 has one that is not a number. Superloop 108 has none, which
        // the failure test below needs.
        state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"),
                                             QStringLiteral("INSERT INTO PHANTOM_REF (SUPL, EQUIV) VALUES (100, '101'), (100, '102'), "
                                                            "(96, '097'), (104, 'X5');"));
    }

    struct Result {
        QStringList items;
        // Both counters start at -1 to show that the call sets them itself. If it only added to
        // them, one phantom TERM loop would end at 0 instead of the expected 1.
        int16_t termLoops = -1;
        int16_t superloops = -1;
    };

    Result Run(const std::vector<tLoop> &loops, const char *sysType, bool noCequ = false) {
        Result r;
        QVariantList items;
        modFBPRls::GetPhantomLoops(state_.env, items, loops, r.termLoops, r.superloops, QString::fromLatin1(sysType), noCequ);
        r.items = Items(items);
        return r;
    }
};

// P, N and C mark a phantom, while V, a blank and * do not. On VANTA89 a superloop gives its own
// number, so "096" becomes 96; on VANTA34 and VANTA34C it gives the EQUIV texts of its PHANTOM_REF
// rows, so 100 becomes "101" and "102". The superloop count goes up by one however many
// equivalents are added.
TEST_F(PhantomLoopsTest, markedLoopsAreCollected) {
    const struct {
        const char *name;
        std::vector<tLoop> loops;
        const char *sysType;
        // Expected items are written the way Items() prints them, so an entry with inner quotes
        // demands a text and a bare one a number.
        testsupport::Texts items;
        int16_t termLoops;
        int16_t superloops;
    } cases[] = {
        {"a phantom TERM loop", {Loop("TERM", "040", "P")}, "VANTA89", {"40"}, 1, 0},
        {"N and C mark phantoms too, on TERD and TERQ", {Loop("TERD", "041", "N"), Loop("TERQ", "042", "C")}, "VANTA89", {"41", "42"}, 2, 0},
        {"a virtual or unmarked loop is none", {Loop("TERM", "040", "V"), Loop("TERM", "044", " "), Loop("TERM", "048", "*")}, "VANTA89", {}, 0, 0},
        {"a phantom superloop of a large system", {Loop("SUPL", "096", "P")}, "VANTA89", {"96"}, 0, 1},
        {"a phantom superloop of a small system gives its equivalents",
         {Loop("SUPL", "100", "P")}, "VANTA34C", {"\"101\"", "\"102\""}, 0, 1},
        {"equivalents are texts as stored", {Loop("SUPL", "104", "N"), Loop("SUPL", "096", "C")}, "VANTA34", {"\"X5\"", "\"097\""}, 0, 2},
        {"a virtual superloop is none", {Loop("SUPL", "100", "V")}, "VANTA34C", {}, 0, 0},
        {"two phantom loops with one number give two items", {Loop("TERM", "040", "P"), Loop("TERM", "040", "N")}, "VANTA89", {"40", "40"}, 2, 0},
        {"other loop types are never phantoms", {Loop("XCT", "040", "P"), Loop("CONF", "046", "N"), Loop("TRK", "050", "C")}, "VANTA89", {}, 0, 0},
        {"an element without a loop type is skipped", {Loop("", "", "P"), Loop("", "012", "N")}, "VANTA89", {}, 0, 0},
        {"the loop number is the value of the last three characters", {Loop("TERM", "1012", "P")}, "VANTA89", {"12"}, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.loops, c.sysType);
        EXPECT_EQ(r.items, c.items);
        EXPECT_EQ(r.termLoops, c.termLoops);
        EXPECT_EQ(r.superloops, c.superloops);
        // The cases share one state_, so each call has to leave the database closed for the next
        // one.
        EXPECT_FALSE(state_.env.gbDatabaseOpen);
    }
}

// Items are appended to what the collection already holds.
TEST_F(PhantomLoopsTest, itemsAreAppended) {
    // The 7 is there before the call and must still come first afterwards; a call that cleared the
    // collection would leave only 12.
    QVariantList items{QVariant(7)};
    int16_t term = 0;
    int16_t sup = 0;
    modFBPRls::GetPhantomLoops(state_.env, items, {Loop("TERM", "012", "P")}, term, sup, QStringLiteral("VANTA89"), false);
    EXPECT_EQ(Items(items), (QStringList{QStringLiteral("7"), QStringLiteral("12")}));
}

// Without a CEQU section nothing is counted or added, and the database is not needed.
TEST_F(PhantomLoopsTest, missingSectionDoesNothing) {
    // With this path an attempt to open the database fails, as the last test of the file shows, so
    // a call that returns normally has not tried.
    refdata::SetDatabasePaths(state_.env, QStringLiteral("/nonexistent"));
    QVariantList items;
    int16_t term = 0;
    int16_t sup = 0;
    modFBPRls::GetPhantomLoops(state_.env, items, {Loop("TERM", "012", "P"), Loop("SUPL", "100", "P")}, term, sup,
                               QStringLiteral("VANTA34C"), true);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(term, 0);
    EXPECT_EQ(sup, 0);
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

// Loops are handled in list order: 012 is added, 100 gives two texts, and 108 has no row and stops
// the call before 016 is reached.
TEST_F(PhantomLoopsTest, aSmallPhantomSuperloopWithoutRowsFails) {
    QVariantList items;
    int16_t term = 0;
    int16_t sup = 0;
    QString text;
    // Taken before the call, so that a database file left open on the failure path shows up as a
    // higher count at the end.
    const int before = testsupport::OpenDescriptors();
    EXPECT_EQ(FailureOf(
                  [&] {
                      modFBPRls::GetPhantomLoops(state_.env, items,
                                                 {Loop("TERM", "012", "P"), Loop("SUPL", "100", "P"), Loop("SUPL", "108", "P"),
                                                  Loop("TERM", "016", "P")},
                                                 term, sup, QStringLiteral("VANTA34C"), false);
                  },
                  &text),
              kError222);
    EXPECT_EQ(text, QStringLiteral("No data found in the database for Superloop = 108"));
    // What was gathered before the failure stays.
    EXPECT_EQ(Items(items), (QStringList{QStringLiteral("12"), QStringLiteral("\"101\""), QStringLiteral("\"102\"")}));
    EXPECT_EQ(term, 1);
    // Superloop 108 is already counted when its lookup finds nothing, hence 2 although only
    // superloop 100 gave items.
    EXPECT_EQ(sup, 2);
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
}

TEST_F(PhantomLoopsTest, aDatabaseThatCannotBeOpenedFails) {
    refdata::SetDatabasePaths(state_.env, QStringLiteral("/nonexistent"));
    QVariantList items;
    int16_t term = 0;
    int16_t sup = 0;
    QString text;
    // The loop list is empty and the system is large, so no equivalent is needed, yet the call
    // must still fail: opening the database does not depend on the loops.
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetPhantomLoops(state_.env, items, {}, term, sup, QStringLiteral("VANTA89"), false); },
                        &text),
              kError222);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

}  // namespace
