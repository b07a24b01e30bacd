// A load as a list of named steps run in order, with resume-next on a failure: the runner calls
// the failure hook with the step's error, and goes on with the next step when the hook says so,
// else passes the error on. The load driver's hooks show the step on the wait panel, advance the
// progress bar and ask the error reporter whether the load may go on.
//
//   state::RunLoadSteps({{"GetSetList", [&] { modFBPRls::GetSetList(...); }}, ...}, hooks);
#pragma once

#include <exception>
#include <functional>
#include <vector>

namespace state {

struct LoadStep {
    const char *name;           // the operation's name, for timings and traces
    std::function<void()> run;  // the call, with its arguments bound
};

struct LoadStepHooks {
    std::function<void(const LoadStep &step)> beforeStep;  // may be unset
    // After each step that ran or was skipped: the driver advances its progress bar here and may
    // end the load on ESC by raising the cancel.
    std::function<void(const LoadStep &step)> afterStep;
    // A step failed: true goes on with the next step, false (or no hook) passes the error on.
    std::function<bool(const LoadStep &step, const std::exception_ptr &failure)> onFailure;
};

inline void RunLoadSteps(const std::vector<LoadStep> &steps, const LoadStepHooks &hooks)
{
    for (const LoadStep &step : steps) {
        if (hooks.beforeStep)
            hooks.beforeStep(step);
        try {
            step.run();
        } catch (...) {
            if (!hooks.onFailure || !hooks.onFailure(step, std::current_exception()))
                throw;
        }
        if (hooks.afterStep)
            hooks.afterStep(step);
    }
}

}  // namespace state
