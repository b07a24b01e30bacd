/*
 * Writes a generated system's capture into a work folder, loads it with scripted answers in place
 * of a user, and can then replace the loading machine's own paths in the state. The two functions
 * meet only in the LoadState: normalising takes the bookmark file names the load left there, so it
 * belongs after a load.
 */
#include "SampleLoad.h"

#include "load/LoadRequest.h"
#include "loaddump/LoadDump.h"
#include "loggen/Capture.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>

#include <stdexcept>

namespace reporttest {

void LoadSample(LoadState &state, const loggen::SystemDescription &system, const QString &workFolder,
                const QString &logFileName) {
    // Only the last part of logFileName names the capture: /logs/site.log is written as site.log
    // in workFolder.
    const QString path = QDir(workFolder).filePath(QFileInfo(logFileName).fileName());
    testsupport::WriteBytes(path, loggen::RawBytes(loggen::BuildCapture(system)));

    testsupport::ScriptedPrompter prompter;
    // The upgrade question is scripted for a small system alone.
    if (system.small)
        prompter.answer(platform::Answer::Yes, QStringLiteral("Upgrade this small system"));
    prompter.answer(platform::Answer::OK, QStringLiteral("LOG file loaded"));
    loaddump::InitSession(state, QStringLiteral("France"));
    load::LoadRequest request(state);
    const load::RequestOutcome outcome = loaddump::LoadFile(state, request, path);
    if (outcome.result != load::RequestOutcome::Result::Loaded)
        throw std::runtime_error(QStringLiteral("the sample did not load: %1 %2")
                                     .arg(loaddump::ResultName(outcome.result), outcome.errorText)
                                     .toStdString());
    // Set last, because the load ran on the path in workFolder.
    state.control.gLoadRequest.FileName = logFileName;
}

void NormaliseForFixture(LoadState &state, const QString &sampleName) {
    refdata::SetDatabasePaths(state.env, QStringLiteral("/usr/share/trelvane/TLFiles"));
    const QString config = QStringLiteral("/home/engineer/.config/Trelvane/");
    // The file names stay as loaded; only their folders change.
    state.env.gsBookmarkFile60 = config + QFileInfo(state.env.gsBookmarkFile60).fileName();
    state.env.gsBookmarkFile = config + QFileInfo(state.env.gsBookmarkFile).fileName();
    state.env.gsBookmarkIniFile = QStringLiteral("/usr/share/trelvane/TLFiles/") + QFileInfo(state.env.gsBookmarkIniFile).fileName();
    state.control.gLoadRequest.WorkFile =
        QStringLiteral("/home/engineer/.local/share/Trelvane/work/logcopies/") + sampleName + QStringLiteral(".tmp");
}

}  // namespace reporttest
