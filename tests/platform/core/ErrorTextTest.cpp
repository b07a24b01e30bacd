// The reading of caught exceptions and the rethrow of a handler under its own code.
#include "platform/ErrorText.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace platform;

namespace {

// A component error of a kind of its own, to see that an error passed on keeps its type.
class TopicError : public ComponentError {
public:
    using ComponentError::ComponentError;
};

int32_t Own(int code) { return ComponentError::numberOf(code); }

}  // namespace

TEST(ErrorText, readsEveryKindOfCaughtException) {
    using Kind = CaughtError::Kind;
    struct Case {
        const char *name;
        std::function<void()> raise;
        Kind kind;
        int32_t number;
        QString description;
    };
    const std::vector<Case> cases = {
        {"own error", [] { throw ComponentError(213, QStringLiteral("no TID")); }, Kind::Program, Own(213),
         QStringLiteral("no TID")},
        {"run-time error", [] { throw VbError(vberr::kFileNotFound); }, Kind::Program, 53,
         QStringLiteral("File not found")},
        {"out of memory", [] { throw std::bad_alloc(); }, Kind::OutOfMemory, 7, QStringLiteral("Out of memory")},
        {"foreign, ASCII", [] { throw std::runtime_error("disk gone"); }, Kind::Foreign, 0,
         QStringLiteral("disk gone")},
        {"foreign, UTF-8", [] { throw std::runtime_error("caf\xc3\xa9 \xe2\x82\xac"); }, Kind::Foreign, 0,
         QStringLiteral("caf\u00e9 \u20ac")},
        {"foreign, not UTF-8: the code page", [] { throw std::runtime_error("caf\xe9 \x80"); }, Kind::Foreign, 0,
         QStringLiteral("caf\u00e9 \u20ac")},
        {"not a std::exception", [] { throw 42; }, Kind::Unknown, 0, QStringLiteral("Unknown failure")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::exception_ptr stored;
        try {
            c.raise();
        } catch (...) {
            stored = std::current_exception();
            const CaughtError inFlight = Caught();
            EXPECT_EQ(inFlight.kind, c.kind);
            EXPECT_EQ(inFlight.number, c.number);
            EXPECT_EQ(inFlight.description, c.description);
        }
        ASSERT_TRUE(stored);
        const CaughtError later = Caught(stored);
        EXPECT_EQ(later.kind, c.kind);
        EXPECT_EQ(later.number, c.number);
        EXPECT_EQ(later.description, c.description);
        EXPECT_EQ(later.numbered(), c.kind == Kind::Program || c.kind == Kind::OutOfMemory);
        EXPECT_EQ(later.numberOr(440), later.numbered() ? c.number : 440);
        EXPECT_EQ(later.numberedText(), QString::number(c.number) + QStringLiteral(": ") + c.description);
    }

    // No exception at all reads as an unknown failure.
    const CaughtError none = Caught(std::exception_ptr());
    EXPECT_EQ(none.kind, Kind::Unknown);
    EXPECT_EQ(none.description, UnknownFailureText());
}

TEST(ErrorText, raisesAgainUnderTheHandlersCode) {
    struct Case {
        const char *name;
        std::function<void()> raise;
        int code;
        RaiseRules rules;
        int32_t number;
        QString description, source;
    };
    const std::vector<Case> cases = {
        // The cancel.
        {"cancel passes", [] { throw ComponentError(comperr::kCancel, QString()); }, comperr::kCleanLog, {},
         Own(comperr::kCancel), QString(), QString()},
        {"cancel under the code where it does not pass",
         [] { throw ComponentError(comperr::kCancel, QString(), QStringLiteral("Inner")); }, comperr::kCommentLog,
         {.cancelPasses = false}, Own(comperr::kCommentLog), QString(), QString()},
        // An error already under the code.
        {"own code passes with its source",
         [] { throw TopicError(comperr::kCommentLog, QStringLiteral("LD 22 missing"), QStringLiteral("Inner")); },
         comperr::kCommentLog, {.cancelPasses = false}, Own(comperr::kCommentLog),
         QStringLiteral("LD 22 missing"), QStringLiteral("Inner")},
        {"own code raised again where it does not pass",
         [] { throw ComponentError(comperr::kRemovePatchInfo, QStringLiteral("x")); }, comperr::kRemovePatchInfo,
         {.ownCodePasses = false, .prefix = QStringLiteral("Patch\r")}, Own(comperr::kRemovePatchInfo),
         QStringLiteral("Patch\rx"), QString()},
        // Everything else leaves under the code, with its description.
        {"other code", [] { throw ComponentError(212, QStringLiteral("Package 0 (BASIC) not found")); },
         comperr::kValidateLog, {.source = QStringLiteral("ValidateLogFile")}, Own(comperr::kValidateLog),
         QStringLiteral("Package 0 (BASIC) not found"), QStringLiteral("ValidateLogFile")},
        {"run-time error with a prefix", [] { throw VbError(vberr::kPermissionDenied); }, comperr::kRemovePatchInfo,
         {.prefix = QStringLiteral("Patch\r")}, Own(comperr::kRemovePatchInfo),
         QStringLiteral("Patch\rPermission denied"), QString()},
        {"run-time error with its number", [] { throw VbError(vberr::kPrinterError); }, comperr::kPrintRtf,
         {.withNumber = true}, Own(comperr::kPrintRtf), QStringLiteral("482: Printer error"), QString()},
        {"own error with its number", [] { throw ComponentError(comperr::kPrintRtf, QStringLiteral("x")); },
         comperr::kPrintRtf, {.ownCodePasses = false, .withNumber = true}, Own(comperr::kPrintRtf),
         QString::number(Own(comperr::kPrintRtf)) + QStringLiteral(": x"), QString()},
        {"out of memory", [] { throw std::bad_alloc(); }, comperr::kCleanLog, {}, Own(comperr::kCleanLog),
         QStringLiteral("Out of memory"), QString()},
        {"out of memory with its number", [] { throw std::bad_alloc(); }, comperr::kPrintRtf, {.withNumber = true},
         Own(comperr::kPrintRtf), QStringLiteral("7: Out of memory"), QString()},
        {"foreign with its number", [] { throw std::runtime_error("boom"); }, comperr::kPrintRtf,
         {.withNumber = true}, Own(comperr::kPrintRtf), QStringLiteral("0: boom"), QString()},
        {"not a std::exception", [] { throw 42; }, comperr::kErrorsSummary, {}, Own(comperr::kErrorsSummary),
         QStringLiteral("Unknown failure"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            RaisingAs(c.code, c.rules, c.raise);
            ADD_FAILURE() << "nothing raised";
        } catch (const ComponentError &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.source(), c.source);
        }
    }
}

TEST(ErrorText, anErrorPassedOnIsTheOneRaised) {
    try {
        RaisingAs(comperr::kCommentLog, {}, [] { throw TopicError(comperr::kCommentLog, QStringLiteral("x")); });
    } catch (const ComponentError &e) {
        EXPECT_NE(dynamic_cast<const TopicError *>(&e), nullptr);
    }
    try {
        RaisingAs(comperr::kCommentLog, {}, [] { throw TopicError(comperr::kCancel, QString()); });
    } catch (const ComponentError &e) {
        EXPECT_NE(dynamic_cast<const TopicError *>(&e), nullptr);
    }
}

TEST(ErrorText, raisingAsReturnsTheStepsResult) {
    EXPECT_EQ(RaisingAs(comperr::kCleanLog, {}, [] { return 5; }), 5);
    bool ran = false;
    RaisingAs(comperr::kCleanLog, {}, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(ErrorText, raiseOutsideAHandlerIsAnUnknownFailure) {
    try {
        RaiseAs(comperr::kWriteErrorsFile);
    } catch (const ComponentError &e) {
        EXPECT_EQ(e.code(), comperr::kWriteErrorsFile);
        EXPECT_EQ(e.description(), UnknownFailureText());
    }
}
