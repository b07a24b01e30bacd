// Checksum test of a prepared LOG file: a changed figure in the SLT matrix or in the first CNT
// row is a warning, which rows are tested, and the errors of a missing or unreadable section.
#include "PrepSupport.h"

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Errors.h"
#include "analysis/prep/LogValidation.h"
#include "state/LoadContext.h"

#include <gtest/gtest.h>

namespace logprep2 {
namespace {

// Builds a synthetic capture, breaks one or more of its figures or lines, writes it as a prepared
// LOG file and compares what the checksum test reports with an exact list. Changes go in at two
// levels: overrides in the system description, made before the capture is rendered, and edits of
// the rendered lines. Each case then goes through Check, which turns a raised component error and
// the warnings collected in the load context into one Outcome. Mismatched figures must show up as
// warnings without an error, while a section that can't be read must give error 205 and keep the
// warnings that came before it.
QString SltWarning(const char *name) {
    return QStringLiteral("WARNING: Invalid Checksum : %1 Checksum").arg(QString::fromLatin1(name));
}

const QString kCntWarning = QStringLiteral("WARNING: Invalid Checksum : CNT Checksum");

// Returns a reference into the description, so that a caller can set overrides on the row itself.
// An unknown name throws, so a misspelled row can't pass as a case that changes nothing.
loggen::SltLimit &Limit(loggen::SystemDescription &d, const char *name) {
    for (loggen::SltLimit &l : d.limits)
        if (l.name == QLatin1String(name))
            return l;
    throw std::invalid_argument(name);
}

// Inserts a line into the SLT listing before the row of the given name.
void InsertSltLine(loggen::Capture &capture, const char *beforeRow, const QString &text) {
    for (qsizetype i = 0; i < capture.lines.size(); ++i) {
        if (capture.lines[i].block == QLatin1String("SLT") && capture.lines[i].text.startsWith(QLatin1String(beforeRow))) {
            // The insertion shifts the row just matched to i + 1, so going on with the loop would
            // match it again; the return keeps it to one inserted line.
            capture.lines.insert(i, loggen::CaptureLine{text, QStringLiteral("SLT"), {}, {}});
            return;
        }
    }
    // FAIL returns from the function it stands in, which is why this helper must return void.
    FAIL() << beforeRow;
}

Outcome Check(const loggen::Capture &capture, const QStringList &omitMarkers = {}) {
    Scratch scratch;
    const QString path = scratch.write(QStringLiteral("work.log"), loggen::PreparedBytes(capture, omitMarkers));
    // A new context for each call, so the warnings read below come from this check alone.
    LoadContext context;
    Outcome outcome;
    try {
        modLOGManip::CheckLogChecksums(path, context);
    } catch (const platform::ComponentError &e) {
        outcome.errorCode = e.code();
        outcome.errorText = e.description();
    }
    // Read after the catch and not inside the try: warnings added before a failure must reach the
    // outcome too.
    outcome.warnings = context.errors();
    return outcome;
}

TEST(LogChecksums, changedSltFigureIsAWarning) {
    using Change = std::function<void(loggen::SystemDescription &, loggen::Capture *)>;
    auto left = [](const char *name, int delta) {
        return [=](loggen::SystemDescription &d, loggen::Capture *) {
            loggen::SltLimit &l = Limit(d, name);
            // Counted from total and used, not from an earlier override, so applying the change
            // twice gives the same figure. For a total of 100 with 40 used, a delta of 1 writes 61
            // where 60 adds up.
            l.leftOverride = l.total - l.used + delta;
        };
    };
    auto both = [](Change a, Change b) {
        return [=](loggen::SystemDescription &d, loggen::Capture *c) {
            a(d, c);
            b(d, c);
        };
    };
    struct Case {
        const char *name;
        bool small;
        // Called twice for each case: with a null capture before rendering, then with the rendered
        // capture. A change that edits lines must do nothing to them in the first call.
        Change change;
        QStringList warnings;
    };
    // Where the test is expected to end early, a further wrong figure is placed beyond the
    // stopping point. Its missing warning is what shows that the later rows weren't read.
    const Case cases[] = {
        {"figures add up", true, [](loggen::SystemDescription &, loggen::Capture *) {}, {}},
        {"one-word name", true, left("TNS", 1), {SltWarning("TNS")}},
        {"two-word name", false, left("ACD AGENTS", -3), {SltWarning("ACD AGENTS")}},
        {"five-digit figures", false, left("ANALOGUE TELEPHONES", 10), {SltWarning("ANALOGUE TELEPHONES")}},
        {"every row is tested", true, both(left("TNS", 1), left("PCA", 1)), {SltWarning("TNS"), SltWarning("PCA")}},
        {"MUS CON is never tested", false, left("MUS CON", 5), {}},
        // A three-word name leaves a TOTAL field that is not a number: the test ends there.
        {"three-word name ends the test", true, both(left("VTG ISDN TRUNKS", 1), left("SIP ACCESS PORTS", 1)), {}},
        {"corrupted TOTAL ends the test",
         false,
         both([](loggen::SystemDescription &d, loggen::Capture *) { Limit(d, "TMDI").totalOverride = QStringLiteral("XXXX"); },
              left("BRAND", 1)),
         {}},
        {"a short line ends the test", true,
         both(left("TNS", 2), [](loggen::SystemDescription &d, loggen::Capture *c) {
             if (!c) {
                 Limit(d, "LTID").leftOverride = 7;  // after the short line: not tested
                 return;
             }
             // Reached in the second call only, as there are no lines to insert into before the
             // capture is built.
             InsertSltLine(*c, "BRAND", QStringLiteral("PAGE BREAK"));
         }),
         {SltWarning("TNS")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loggen::SystemDescription d = c.small ? loggen::SmallSystem() : loggen::LargeSystem();
        c.change(d, nullptr);
        // The overrides reach the text only through this call, so the first change must come
        // before it and line edits after it.
        loggen::Capture capture = loggen::BuildCapture(d);
        c.change(d, &capture);
        const Outcome outcome = Check(capture);
        EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
        // Compares the whole list, so a missing, additional or reordered warning fails the case.
        EXPECT_EQ(outcome.warnings, c.warnings);
    }
}

TEST(LogChecksums, changedCntTotalIsAWarningOnTheFirstRowWithFigures) {
    // Asks for "CNT" in the text besides the key, which passes over other lines of the block that
    // begin with the same word. Gives an empty string when no row fits.
    auto rowText = [](const loggen::Capture &c, const char *key) {
        for (const loggen::CaptureLine &l : c.lines)
            if (l.block == QLatin1String("CNT") && l.text.startsWith(QLatin1String(key)) && l.text.contains(QLatin1String("CNT")))
                return l.text;
        return QString();
    };
    struct Case {
        const char *name;
        std::function<void(loggen::Capture &)> edit;
        QStringList warnings;
    };
    const Case cases[] = {
        {"first row adds up", [](loggen::Capture &) {}, {}},
        {"first row off by one",
         [&](loggen::Capture &c) {
             const QString acd = rowText(c, "ACD");
             // Overwrites six characters from index 27 with a right-aligned number of the same
             // width, so the columns after it stay in place. The replacement works on a copy
             // because the unchanged text is still needed to find the line.
             ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("CNT"), acd, QString(acd).replace(27, 6, QStringLiteral("     5"))));
         },
         {kCntWarning}},
        {"only the first row with figures is tested",
         [&](loggen::Capture &c) {
             const QString sets = rowText(c, "SETS");
             // The ACD row before it still adds up, so the wrong SETS total must go unnoticed.
             ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("CNT"), sets, QString(sets).replace(27, 6, QStringLiteral("    61"))));
         },
         {}},
        {"a row of a bare 0 total passes on to the next",
         [&](loggen::Capture &c) {
             ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("CNT"), rowText(c, "ACD"),
                                             QStringLiteral("ACD      0              CNT     0")));
             const QString sets = rowText(c, "SETS");
             // The same wrong SETS total as in the case above, but now it must warn: with ACD
             // reduced to a bare 0, SETS is the first row with figures.
             ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("CNT"), sets, QString(sets).replace(27, 6, QStringLiteral("    61"))));
         },
         {kCntWarning}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the edits change the capture in place.
        loggen::Capture capture = loggen::BuildCapture(loggen::SmallSystem());
        c.edit(capture);
        const Outcome outcome = Check(capture);
        EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
        EXPECT_EQ(outcome.warnings, c.warnings);
    }
}

// The code is 205 whatever went wrong; only the text tells the causes apart, either the name of
// the marker not found or the standard text of the runtime error met while reading.
TEST(LogChecksums, unreadableSectionIsError205) {
    struct Case {
        const char *name;
        std::function<void(loggen::Capture &)> edit;
        QStringList omitMarkers;
        QString error;
        QStringList warnings;  // appended before the failure, and kept
    };
    const Case cases[] = {
        {"no SLT marker", {}, {QStringLiteral("SLT")},
         QStringLiteral("***ISMEXTRACT##SLT*** not found - unable to validate checksum"), {}},
        {"no CNT marker", {}, {QStringLiteral("CNT")},
         QStringLiteral("***ISMEXTRACT##CNT*** not found - unable to validate checksum"), {}},
        {"no CNT marker after an SLT warning",
         [](loggen::Capture &c) {
             // Puts the TNS figure off by one, 2353 for 2352. The SLT section is tested before the
             // CNT marker is looked for, so this warning is already recorded when the error is
             // raised.
             for (loggen::CaptureLine &l : c.lines)
                 if (l.text.startsWith(QLatin1String("TNS ")))
                     l.text.replace(QStringLiteral("LEFT  2352"), QStringLiteral("LEFT  2353"));
         },
         {QStringLiteral("CNT")}, QStringLiteral("***ISMEXTRACT##CNT*** not found - unable to validate checksum"),
         {SltWarning("TNS")}},
        // The search for the REQ SLT line is not bounded by the section: it reads to the end.
        {"no REQ SLT after the SLT marker",
         [](loggen::Capture &c) {
             // Renames every matching line, not just the first, because the search runs to the end
             // of the file and would stop at any one left.
             for (loggen::CaptureLine &l : c.lines)
                 if (l.text == QLatin1String("REQ  SLT"))
                     l.text = QStringLiteral("REQ  XXX");
         },
         {}, platform::VbError::standardText(platform::vberr::kInputPastEndOfFile), {}},
        {"CNT row without a digit",
         [](loggen::Capture &c) {
             for (loggen::CaptureLine &l : c.lines)
                 if (l.block == QLatin1String("CNT") && l.text.startsWith(QLatin1String("ACD ")))
                     l.text = QStringLiteral("ACD ROW");
         },
         {}, platform::VbError::standardText(platform::vberr::kInvalidProcedureCall), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loggen::Capture capture = loggen::BuildCapture(loggen::SmallSystem());
        // Cases that only leave out a marker have an empty function here, and calling one would
        // throw std::bad_function_call.
        if (c.edit)
            c.edit(capture);
        const Outcome outcome = Check(capture, c.omitMarkers);
        EXPECT_EQ(outcome.errorCode, 205);
        EXPECT_EQ(outcome.errorText, c.error);
        EXPECT_EQ(outcome.warnings, c.warnings);
    }
}

}  // namespace
}  // namespace logprep2
