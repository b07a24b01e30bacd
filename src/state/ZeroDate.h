// The runtime's zero date, 30 December 1899 00:00:00: the value of an empty Date.
#pragma once

#include <QDateTime>

namespace state {
QDateTime zeroDate();
}  // namespace state
