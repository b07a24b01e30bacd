// The load of one LOG file, as bin/loaddump runs it.
#include "fuzz/LoadTarget.h"

#include "fuzz/FuzzSupport.h"
#include "load/LoadRequest.h"
#include "loaddump/LoadDump.h"
#include "platform/Errors.h"
#include "state/LoadState.h"

namespace fuzzsupport {

void RunLoad(const QByteArray &bytes, const QString &fileName) {
    CleanFolder(QStringLiteral("load"));
    const QString path = WriteFile(QStringLiteral("load/") + fileName, bytes);
    LoadState state;
    loaddump::InitSession(state, QStringLiteral("France"));
    load::LoadRequest request(state);
    // A failed load is an answer, not a fault: the outcome says so.
    loaddump::LoadFile(state, request, path);
}

}  // namespace fuzzsupport
