// What the LD22 reader tests share: small files written from text ("\n" becomes CR LF), the
// scripted prompter that answers the boxes, and the check that a reader left no file open.
#pragma once

#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ld22test {

class Ld22FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // A file of the text, each "\n" written as CR LF.
    QString file(const QString &text, const QString &name = QStringLiteral("capture.log")) {
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, text.toLatin1().replace("\n", "\r\n"));
        return path;
    }
    QString file(const char *text, const QString &name = QStringLiteral("capture.log")) {
        return file(QString::fromLatin1(text), name);
    }

    // Runs the call and gives the number it fails with (0 when none) and its text; fails the test
    // when the call leaves a file open.
    template <typename F>
    int run(F &&call, QString *text = nullptr) {
        const int before = testsupport::OpenDescriptors();
        const int number = testsupport::FailureOf(std::forward<F>(call), text);
        EXPECT_EQ(testsupport::OpenDescriptors(), before) << "a file was left open";
        return number;
    }

    QTemporaryDir dir_;
};

}  // namespace ld22test
