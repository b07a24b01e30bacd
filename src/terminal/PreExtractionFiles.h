// The pre-extraction files of Data Extraction: "PE" followed by anything and ".TMP", in the work
// folder. Deleting them touches no other file and no other folder.
#pragma once

#include <QString>

namespace terminalfiles {

// Deletes every PE*.TMP (any letter case) directly in the folder; the number deleted.
int DeletePreExtractionFiles(const QString &folder);

}  // namespace terminalfiles
