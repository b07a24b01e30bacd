// The whole load of a LOG file without a window, as bin/loaddump runs it: a session set up as the
// program's start-up does, one load request for the file, the questions answered by the fuzz
// prompter. Shared by the LOG and the short LD 22 capture targets.
#pragma once

#include <QByteArray>
#include <QString>

namespace fuzzsupport {

void RunLoad(const QByteArray &bytes, const QString &fileName);

}  // namespace fuzzsupport
