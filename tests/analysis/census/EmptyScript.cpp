// Every census test runs under a scripted prompter with an empty script: the census steps ask
// nothing, and a question would fail the test that asked it.
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class EmptyScript : public ::testing::Environment {
public:
    void SetUp() override { prompter_ = std::make_unique<testsupport::ScriptedPrompter>(); }
    void TearDown() override { prompter_.reset(); }

private:
    std::unique_ptr<testsupport::ScriptedPrompter> prompter_;
};

[[maybe_unused]] ::testing::Environment *const kEmptyScript = ::testing::AddGlobalTestEnvironment(new EmptyScript);

}  // namespace
