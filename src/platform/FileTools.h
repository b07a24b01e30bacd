// Files and programs: temporary files in a folder, and starting a program and waiting for it.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QSaveFile;

namespace modTools {

// Creates a new empty file named folder + "/" + the first three characters of prefix + one to
// four upper-case hexadecimal digits + ".TMP" and returns its full path. The file is created
// exclusively, so two callers never get the same one. An empty prefix becomes "vbn" (written back
// into the caller's variable). Empty text on failure: a missing or read-only folder, an empty
// folder, a prefix holding a path separator, or every name of the prefix taken.
QString GetTempFile(const QString &folder, QString &prefix);
QString GetTempFile(const QString &folder, QStringView prefix);

// Starts the program with its arguments (no shell ever sees them) and waits until it has ended;
// the program inherits this process's environment, current folder and output. Returns false at
// once when the program cannot be started.
bool RunAndWait(const QString &program, const QStringList &arguments = {});

// The path rule of the output commands (order file, reports, LD22 file): an absolute local path. A
// path that starts with "//" or "\\" (a network share) or is a URL is refused, as is an empty or
// relative one.
bool IsLocalAbsolutePath(const QString &path);

// Opens a save file for its target (the file's name), or raises the write fault that says why not
// (platform::StorageError, with the folder and the cause): 75 for a folder in the target's place,
// 76 for a missing folder, openFailure for any other refusal.
void OpenSaveFile(QSaveFile &file, int openFailure = 70);

// Puts a save file's content in its target's place only when every byte written reached the
// disk, and answers whether it did. QSaveFile::commit alone misses a failure of the last
// buffered block (written out while it closes), so a full disk would leave a cut-short file in
// the target's place reported as complete. On failure the target stays as it was, and *osError
// (when given) holds the system's error number of the failing step, 0 when none was seen.
bool CommitSaveFile(QSaveFile &file, int *osError = nullptr);

}  // namespace modTools
