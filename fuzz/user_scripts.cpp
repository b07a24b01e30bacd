// The user's terminal scripts as the settings file stores them: the file is the input; the
// scripts are loaded and the first ones read as the lists the runner sends.
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "termscripts/clsDynaScript.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    fuzzsupport::CleanFolder(QStringLiteral("settings"));
    QFile file(platform::Settings::filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();
    clsDynaScript scripts;
    scripts.loadDynaArray();   // shows its failures through the prompter
    try {
        const int16_t rows = scripts.UBoundMenuArray(1);
        for (int16_t r = 0; r <= rows && r < 8; ++r) {
            QStringList commands, ends, prompts;
            try {
                scripts.read_CommandPromptFromDynaMnu(scripts.getMenuItem(r, 0), commands, ends, prompts);
            } catch (const platform::Error &) {
            }
        }
    } catch (const platform::Error &) {   // nothing loaded: no bounds
    }
    return 0;
}
