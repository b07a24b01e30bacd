// What the tests of the LOG commenting, validation and checksums share: a scratch folder for the
// working copies, and the preparation steps of the FBP route run on a file with their outcome.
#pragma once

#include "loggen/Capture.h"
#include "state/LoadState.h"
#include "support/PrintTexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>

#include <ostream>

// Lists of texts in failure messages as their texts, joined.
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace logprep2 {

// A scratch folder that disappears with the test.
class Scratch {
public:
    // Writes the bytes to a file of the folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QString path(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// How a step, or the whole preparation, ended.
struct Outcome {
    std::optional<int> errorCode;  // the component error code, when a step raised one
    QString errorText;
    QStringList warnings;          // the load errors collected
    bool cinvNoCpu = false;
    bool noCequ = false;
    bool noXpe = false;
    bool noSup = false;
    bool noLd97 = false;
    bool mped = false;

    bool clean() const { return !errorCode && warnings.isEmpty(); }
    // "201: LD 2 missing: ..." or "ok", for failure messages.
    QString describe() const;
};

// Compares two files' bytes; on a difference, names the first line that differs.
::testing::AssertionResult SameLines(const QByteArray &actual, const QByteArray &expected);
#define EXPECT_SAME_LINES(actual, expected) EXPECT_TRUE(::logprep2::SameLines((actual), (expected)))

// A load state as each load starts it.
LoadState FreshState();

// Runs steps on the working copy with the capture's system type and generic suffix, in the FBP
// load driver's order, stopping at the first raised error. The state plays the load driver's:
// its error list collects the warnings, its cancel flag is the steps' cancel, and the steps'
// findings (MPED, the validation flags) are ORed into it.
enum class Steps {
    All,          // clean, comment, validate, checksums: a raw capture
    FromComment,  // comment, validate, checksums: a cleaned file
    Comment,      // comment only
    Validate,     // validate, checksums: a prepared file
};
Outcome Prepare(const QString &path, const loggen::Capture &capture, Steps steps, LoadState &state);
Outcome Prepare(const QString &path, const loggen::Capture &capture, Steps steps);

// Edits that make a faulty variant of a capture; each fails the test when it finds nothing to edit.
using Edit = std::function<void(loggen::Capture &)>;
Edit OmitLines(const char *block, const char *text);
Edit OmitBlocks(std::initializer_list<const char *> blocks);
Edit Replace(const char *block, const char *text, const char *replacement);
Edit Then(Edit first, Edit second);

// The capture of the small or the large preset system, edited.
loggen::Capture Build(bool small, const Edit &edit = {});

}  // namespace logprep2
