// The census's input box for a count: shown again until the answer is a whole number from 0 to
// the limit ("2", " 2 "; not "1.5", "-1", "abc" or a number above the limit).
#pragma once

#include "platform/Prompter.h"

#include <QString>

#include <optional>

namespace census {

struct CountAnswer {
    QString typed;  // the answer as typed
    int value = 0;
};

// The answer, or nullopt when the box was cancelled or left empty.
std::optional<CountAnswer> AskCount(const platform::InputRequest &request, int limit);

}  // namespace census
