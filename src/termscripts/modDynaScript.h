// Helpers of the terminal script library.
#pragma once

#include <QString>

namespace modDynaScript {

// A modal input box whose entry field shows "*" for every character typed, with the prompt as its
// text and the title as its caption; the text entered, empty when the user cancels.
QString InputBoxMasked(const QString &prompt, const QString &title);

}  // namespace modDynaScript
