/*
 * The shared prompter asks; no answer becomes empty text, the same as empty input.
 */
#include "termscripts/modDynaScript.h"

#include "platform/Prompter.h"

namespace modDynaScript {

QString InputBoxMasked(const QString &prompt, const QString &title) {
    return platform::Prompter::instance().inputPassword(prompt, title).value_or(QString());
}

}  // namespace modDynaScript
