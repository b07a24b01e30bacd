// The census's input box for a count.
#include "analysis/census/NumberBox.h"

#include "platform/vb/Conversions.h"

#include <cmath>

namespace census {

// Repeats the same request until the reply is a usable count, and hands back both the typed text
// and its value.
std::optional<CountAnswer> AskCount(const platform::InputRequest &request, int limit) {
    for (;;) {
        const std::optional<QString> reply = platform::Prompter::instance().input(request);
        if (!reply || reply->isEmpty())
            return std::nullopt;
        const std::optional<double> value = vb::ParseNumber(*reply);
        // The limit test also keeps the conversion to int within range; a fraction such as 1.5
        // differs from its floor.
        if (value && *value == std::floor(*value) && *value >= 0 && *value <= limit)
            return CountAnswer{*reply, static_cast<int>(*value)};
    }
}

}  // namespace census
