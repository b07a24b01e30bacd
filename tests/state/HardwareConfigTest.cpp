#include "state/HardwareConfig.h"
#include "state/LoadState.h"
#include "state/LoadSteps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

TEST(HardwareConfigTest, censusNeedsCequAndOnLargeSystemsLd97)
{
    struct Case {
        bool noCequ;
        bool noLd97;
        const char *sysType;
        bool expected;
    };
    for (const Case &c : {Case{false, false, "81C", true}, Case{true, false, "34C", false},
                          Case{false, true, "81C", false}, Case{false, true, "34C", true},
                          Case{true, true, "61C", false}}) {
        LoadState state;
        state.census.gbNoCequ = c.noCequ;
        state.census.gbNoLd97 = c.noLd97;
        state.identity.gsSysType = QString::fromLatin1(c.sysType);
        EXPECT_EQ(modTools::HasHardwareConfig(state), c.expected) << c.sysType << c.noCequ << c.noLd97;
    }
}

TEST(HardwareConfigTest, genericsWithoutHardwareSection)
{
    for (const auto &[generic, expected] : {std::pair{"10", true}, {"15", true}, {"20", true},
                                            {"11", false}, {"", false}, {"2O", false}}) {
        LoadState state;
        state.identity.gsGeneric = QString::fromLatin1(generic);
        EXPECT_EQ(modTools::IsGenericWithoutHardware(state), expected) << generic;
    }
}

TEST(LoadStepsTest, failureHookDecidesWhetherTheNextStepRuns)
{
    std::vector<std::string> trace;
    const std::vector<state::LoadStep> steps{
        {"first", [&] { trace.push_back("first"); }},
        {"failing", [&] { throw std::runtime_error("bad"); }},
        {"last", [&] { trace.push_back("last"); }},
    };
    state::LoadStepHooks hooks;
    hooks.afterStep = [&](const state::LoadStep &step) { trace.push_back(std::string("after ") + step.name); };
    hooks.onFailure = [&](const state::LoadStep &, const std::exception_ptr &) { return true; };
    state::RunLoadSteps(steps, hooks);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "after first", "after failing", "last", "after last"}));

    trace.clear();
    hooks.onFailure = [](const state::LoadStep &, const std::exception_ptr &) { return false; };
    EXPECT_THROW(state::RunLoadSteps(steps, hooks), std::runtime_error);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "after first"}));
}
