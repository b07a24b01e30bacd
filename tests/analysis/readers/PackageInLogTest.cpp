// The package search in the PKG section of a prepared LOG file: inside the section only, the
// command line skipped, the generated samples, the missing marker and the closed file.
#include "analysis/PackageInLog.h"

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::OpenDescriptors;

// TEST_F builds a new fixture for each test, so every test starts with an empty directory of its
// own and leaves nothing behind for the next one.
class PackageInLogTest : public ::testing::Test {
protected:
    // Writes the text under one fixed name and returns its path. A second call in the same test
    // targets the same file, so a text has to be searched before the next one is written. The
    // cases are written with plain line feeds, which become CR LF here.
    QString file(const char *text) {
        const QString path = dir_.filePath(QStringLiteral("work.log"));
        testsupport::WriteBytes(path, QByteArray(text).replace("\n", "\r\n"));
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(PackageInLogTest, findsNumberAndMnemonicInsideThePkgSection) {
    struct Case {
        const char *name;
        const char *text;
        bool found;
    };
    // No marker follows this section, so the search also has to work when the section runs to the
    // end of the file.
    const char *const section = "***ISMEXTRACT##PKG***\nTYPE PKG\nOPTF     1\nNMCE   364\nREQ  PRT\n";
    // The cases that must not be found each hold the wanted words in a place that does not count:
    // 364 and NMCE on two different lines, in the CFN section, ahead of the PKG marker, or on the
    // TYPE line directly after it. In "364 IS NMCE" both are on one line, and neither their order
    // nor the word between them matters.
    const std::vector<Case> cases = {
        {"in the section", section, true},
        {"in lower case", "***ISMEXTRACT##PKG***\nTYPE PKG\nnmce   364\n***ISMEXTRACT##\nx\n", true},
        {"on the file's last line", "***ISMEXTRACT##PKG***\nTYPE PKG\nOPTF 1\nNMCE 364", true},
        {"number and mnemonic apart on the line", "***ISMEXTRACT##PKG***\nTYPE PKG\n364 IS NMCE\n", true},
        {"the number alone", "***ISMEXTRACT##PKG***\nTYPE PKG\nXXXX   364\nNMCE   365\n", false},
        {"only in a later section",
         "***ISMEXTRACT##PKG***\nTYPE PKG\nOPTF 1\n***ISMEXTRACT##CFN***\nNMCE 364\n***ISMEXTRACT##\nx\n", false},
        {"only before the marker", "NMCE 364\n***ISMEXTRACT##PKG***\nTYPE PKG\nOPTF 1\n", false},
        {"only on the command line", "***ISMEXTRACT##PKG***\nTYPE PKG NMCE 364\nOPTF 1\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModNonFBP::IsPackageInLog(file(c.text), QStringLiteral("364"), QStringLiteral("NMCE")), c.found);
    }
}

// Every package of the generated captures is found; a package they do not hold is not.
TEST_F(PackageInLogTest, generatedSamplesHoldTheirDescribedPackages) {
    for (const loggen::SystemDescription &system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        const QString path = dir_.filePath(QStringLiteral("prepared.log"));
        testsupport::WriteBytes(path, loggen::PreparedBytes(loggen::BuildCapture(system)));
        for (const loggen::Package &p : system.packages)
            EXPECT_TRUE(ModNonFBP::IsPackageInLog(path, QString::number(p.number), p.mnemonic)) << p.mnemonic.toStdString();
        // The counterpart to the loop: the same file must answer false for a package the
        // description lacks, so a search that says true to everything would fail here.
        EXPECT_FALSE(ModNonFBP::IsPackageInLog(path, QStringLiteral("364"), QStringLiteral("NMCE")));
    }
}

TEST_F(PackageInLogTest, failuresAreError303AndCloseTheFile) {
    const QString marker = QStringLiteral("***ISMEXTRACT##PKG*** not found - unable to seek for MNCE in list of Features");
    struct Case {
        const char *name;
        const char *text;  // nullptr: no file
        QString description;
    };
    // A marker with no line after it is reported exactly like a marker that is absent, and so is
    // an empty file. Only a file that does not exist gives the run time's own text.
    const std::vector<Case> cases = {
        {"no marker", "TYPE PKG\nNMCE 364\n***ISMEXTRACT##\nx\n", marker},
        {"the marker on the file's last line", "x\n***ISMEXTRACT##PKG***\n", marker},
        {"an empty file", "", marker},
        {"no file", nullptr, platform::VbError::standardText(platform::vberr::kFileNotFound)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The test is on the pointer, not on the length: the empty text is a valid pointer and
        // gives an empty file, while nullptr leads to a name that no test here writes.
        const QString path = c.text ? file(c.text) : dir_.filePath(QStringLiteral("missing.log"));
        // Counted after the file has been written, so a difference at the end can only come from
        // the search itself.
        const int before = OpenDescriptors();
        QString description;
        EXPECT_EQ(testsupport::FailureOf([&] { ModNonFBP::IsPackageInLog(path, QStringLiteral("364"), QStringLiteral("MNCE")); },
                                         &description),
                  platform::ComponentError::numberOf(platform::comperr::kPackageInLog));
        // Only the beginning is compared, which leaves room for further text after the expected
        // part.
        EXPECT_TRUE(description.startsWith(c.description)) << description.toStdString();
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

}  // namespace
