// The release packaging table ALL_RELEASES (TlRelease.mdb) as its editor changes it: a release
// column created as a copy of another, the whole table rebuilt from a folder of release packaging
// files or from its back-up ALL_RELEASES_BK, and the table written out as such files.
//
// Release packaging file <major>_<minor>.txt (CR LF lines, code page): line n is the entry of
// package n - 1 (trimmed; an empty line is " "), and a line "END" closes the list.
//
// The delivered TlRelease.mdb is never written: before the first change it is copied to the
// per-user data folder and env.gsReleaseDbPath names the copy from then on. Every rebuild runs in
// one transaction, after every file has been read, so a failure leaves the table and its file as
// they were.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct Environment;

namespace refdata {

// The column of a typed release: "25.40" gives "RLS25_40". Only digits "." digits is a release;
// anything else gives "".
QString ReleaseColumn(const QString &release);
// The column of a release packaging file name: "25_40.txt" (".txt" in any letter case) gives
// "RLS25_40". Only a name of at least 8 characters with digits "_" digits before the extension is a
// release file; anything else gives "".
QString ReleaseFileColumn(const QString &fileName);
// The release a column stands for: "RLS25_40" gives "25.40".
QString ColumnRelease(const QString &column);

// The path of the per-user copy of the release database.
QString UserReleaseDbPath();
// Points env.gsReleaseDbPath at the per-user copy, copying the file it named there first when
// the copy does not exist yet. Raises VbError when the copy cannot be made.
void UseUserReleaseDb(Environment &env);

// Progress of a rebuild: the value reached and the maximum.
using Progress = std::function<void(int value, int maximum)>;

enum class CreateOutcome {
    Exists,        // the new release has a column already; nothing changed
    SourceEmpty,   // the table has no row: the new column was added, empty
    Created,       // the new column holds the source column's values
};

// Adds the new release's column to ALL_RELEASES as a copy of the source release's column. Both
// releases must be digits "." digits (VbError 5 otherwise). Database failures are passed on, the
// table unchanged.
CreateOutcome CreateReleaseColumn(Environment &env, const QString &newRelease, const QString &sourceRelease);

// Rebuilds ALL_RELEASES as a copy of ALL_RELEASES_BK. ComponentError kReleaseTable
// "Operation impossible" when ALL_RELEASES is missing, "Operation impossible: BackUp missing"
// when the back-up is; the table is then untouched.
void RestoreReleasesFromBackup(Environment &env, const Progress &progress = {});

// The names of the files directly in the folder, in name order; one empty name when the folder
// does not exist or holds no file.
QStringList ListFolderFiles(const QString &folder);

// Names that look like release packaging files (a "_" and ".txt") but are no release: the import
// skips them and tells the user.
bool LooksLikeReleaseFile(const QString &fileName);

struct ImportResult {
    int imported = 0;        // columns of the new table
    QStringList skipped;     // names that look like release files but are not
};

// Rebuilds ALL_RELEASES from the release packaging files among the names (files of the folder),
// one column per file in the order given. A list whose last line is not END gets an END row after
// it. Nothing is changed when no name is a release file; a file that cannot be read fails the
// import with the table unchanged.
ImportResult ImportReleasesFromTxt(Environment &env, const QString &folder, const QStringList &names,
                                   const Progress &progress = {});

// Writes one release packaging file per column of ALL_RELEASES into the folder, each through a
// temporary file that replaces the old one when complete. Returns the names written.
QStringList ExportReleasesToTxt(Environment &env, const QString &folder);
// The names of the export's files already in the folder (the export would replace them).
QStringList ExportedFilesIn(Environment &env, const QString &folder);

}  // namespace refdata
