// Files and programs: temporary files in a folder, and starting a program and waiting for it.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {
class ReplacingFile;
}

namespace modTools {

// Creates a new empty file named folder + "/" + the first three characters of prefix + one to
// four upper-case hexadecimal digits + ".TMP" and returns its full path. The file is created
// exclusively, so two callers never get the same one and a name planted in the folder (a symbolic
// link) is never taken, and readable by its owner only: it holds the customer's data. An empty
// prefix becomes "vbn" (written back into the caller's variable). Empty text on failure: a missing or read-only folder, an empty
// folder, a prefix holding a path separator, or every name of the prefix taken; errno then holds
// the cause the folder's creation met.
QString GetTempFile(const QString &folder, QString &prefix);
QString GetTempFile(const QString &folder, QStringView prefix);

// Makes the folder (with its parents) when it is missing and leaves it open to its owner only
// (0700), also when it was made earlier with a wider mode: the work folder and its subfolders hold
// a customer's PBX data. A folder of another user is left as it is. False when it cannot be made.
bool MakePrivateFolder(const QString &path);

// Starts the program with its arguments (no shell ever sees them) and waits until it has ended;
// the program inherits this process's environment, current folder and output. Returns false at
// once when the program cannot be started.
bool RunAndWait(const QString &program, const QStringList &arguments = {});

// The path rule of the output commands (order file, reports, LD22 file): an absolute local path. A
// path that starts with "//" or "\\" (a network share) or is a URL is refused, as is an empty or
// relative one.
bool IsLocalAbsolutePath(const QString &path);

// Opens a replacing writer of its target (the file's name), or raises the write fault that says
// why not (platform::StorageError, with the folder and the cause): 75 for a folder in the target's
// place (a symbolic link there is replaced, whatever it points to), 76 for a missing folder,
// openFailure for any other refusal. A failed write or commit of
// the file is told the same way: platform::RaiseWriteFault with the file's osError().
void OpenSaveFile(platform::ReplacingFile &file, int openFailure = 70);

}  // namespace modTools
