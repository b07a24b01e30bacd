// The program's command line: split into words, checked (the error box answered by the fuzz
// prompter) and, when valid, applied to a load state.
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "shell/CommandLine.h"
#include "state/LoadState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    fuzzsupport::CleanFolder(QStringLiteral("settings"));
    const QString text = QString::fromUtf8(fuzzsupport::Bytes(data, size));
    QStringList words = modTools::SplitCommandLine(text);
    (void)modTools::AsksForUsage(words);
    (void)modTools::CommandLineText(words);
    LoadState state;
    if (modTools::ValidateCommandLine(state, words)) {
        try {
            modTools::ApplyCommandLine(state, words);
        } catch (const platform::Error &) {
        }
    }
    return 0;
}
