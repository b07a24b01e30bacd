// The capture interface of the terminal.
#include "terminal/Capture.h"

CaptureSink::~CaptureSink() = default;
