// eMsgBoxStyle: the icon choices of the topmost OK box, as a caller reads them from the box's
// eMsgBoxIconStyle object. The values are the identifiers of the system's standard message icons.
#pragma once

#include <cstdint>

class eMsgBoxStyle {
public:
    int32_t msgboxokIconCritical() const { return kCritical; }
    int32_t msgboxokIconQuestion() const { return kQuestion; }
    int32_t msgboxokIconInformation() const { return kInformation; }
    int32_t msgboxokIconExclamation() const { return kExclamation; }

    static constexpr int32_t kCritical = 32513;     // stop sign
    static constexpr int32_t kQuestion = 32514;     // question mark
    static constexpr int32_t kExclamation = 32515;  // exclamation mark
    static constexpr int32_t kInformation = 32516;  // information
};
