#include "refdata/ReleaseTable.h"


#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace refdata {

using platform::db::Access;
using platform::db::Database;
using platform::db::QuoteIdentifier;
using platform::db::Statement;
using platform::db::Transaction;
using platform::db::Value;

namespace {

const QString kTable = QStringLiteral("ALL_RELEASES");
const QString kBackup = QStringLiteral("ALL_RELEASES_BK");

QString ColumnOf(const QString &text, QChar separator) {
    static const QRegularExpression dotted(QStringLiteral("^([0-9]+)\\.([0-9]+)$"));
    static const QRegularExpression underscored(QStringLiteral("^([0-9]+)_([0-9]+)$"));
    const auto m = (separator == u'.' ? dotted : underscored).match(text);
    if (!m.hasMatch())
        return QString();
    return QStringLiteral("RLS") + m.captured(1) + u'_' + m.captured(2);
}

QString RequireColumn(const QString &release) {
    const QString column = ReleaseColumn(release);
    if (column.isEmpty())
        throw platform::VbError(platform::vberr::kInvalidProcedureCall,
                                QStringLiteral("Release %1 is not a release (major.minor)").arg(release));
    return column;
}

Environment &OnUserCopy(Environment &env) {
    UseUserReleaseDb(env);
    return env;
}

// The editor's session on the per-user copy (made first when needed), opened for writing without
// the password.
struct WriteSession {
    explicit WriteSession(Environment &env)
        : session(OnUserCopy(env), env.gsReleaseDbPath, Access::ReadWrite, Password::Without) {}
    Database &db() { return session.database(); }
    RefDbSession session;
};

// The number of rows of a table; the statement is finished before the table is changed.
int RowCount(Database &db, const QString &table) {
    Statement count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteIdentifier(table)));
    count.step();
    return static_cast<int>(count.column(0).toDouble());
}

// One release packaging file read whole: the trimmed entries, " " for an empty line, END last.
QStringList ReadReleaseFile(const QString &path) {
    QStringList entries;
    vb::TextReader reader(path);
    while (!reader.atEnd()) {
        const QString value = vb::Trim(reader.readLine());
        entries << (value.isEmpty() ? QStringLiteral(" ") : value);
    }
    reader.close();
    if (entries.isEmpty() || entries.last() != QStringLiteral("END"))
        entries << QStringLiteral("END");
    return entries;
}

}  // namespace

QString ReleaseColumn(const QString &release) { return ColumnOf(release, u'.'); }

QString ReleaseFileColumn(const QString &fileName) {
    if (fileName.size() < 8 || !fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return QString();
    return ColumnOf(fileName.chopped(4), u'_');
}

QString ColumnRelease(const QString &column) {
    const int p = vb::InStr(column, u"_");
    return vb::Mid(column, 4, p - 4) + u'.' + vb::Mid(column, p + 1);
}

QString UserReleaseDbPath() { return QDir(platform::Paths::dataFolder()).filePath(ReleaseDbFile()); }

void UseUserReleaseDb(Environment &env) {
    const QString copy = UserReleaseDbPath();
    if (QFileInfo(env.gsReleaseDbPath).absoluteFilePath() == QFileInfo(copy).absoluteFilePath())
        return;
    if (!QFile::exists(copy)) {
        // Read whole, then written through the replacing writer: a half copy never stands as the
        // database, and a failure tells the file or folder and the error its own call met.
        QFile source(env.gsReleaseDbPath);
        errno = 0;
        if (!source.open(QIODevice::ReadOnly))
            platform::RaiseReadFault(QFile::exists(env.gsReleaseDbPath) ? platform::vberr::kPermissionDenied
                                                                        : platform::vberr::kFileNotFound,
                                     env.gsReleaseDbPath, errno);
        errno = 0;
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            platform::RaiseReadFault(platform::vberr::kDeviceIoError, env.gsReleaseDbPath, errno != 0 ? errno : EIO);
        int osError = 0;
        if (!platform::ReplaceFileContent(copy, bytes, &osError, QFile::ReadOwner | QFile::WriteOwner))
            platform::RaiseWriteFault(osError == ENOSPC ? platform::vberr::kDiskFull : platform::vberr::kPathFileAccessError,
                                      copy, osError);
    }
    env.gsReleaseDbPath = copy;
}

CreateOutcome CreateReleaseColumn(Environment &env, const QString &newRelease, const QString &sourceRelease) {
    const QString newColumn = RequireColumn(newRelease);
    const QString sourceColumn = RequireColumn(sourceRelease);
    if (modTools::FieldExists(env.gsReleaseDbPath, kTable, newColumn))
        return CreateOutcome::Exists;

    WriteSession s(env);
    Transaction transaction(s.db());
    s.db().executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(255)")
                             .arg(QuoteIdentifier(kTable), QuoteIdentifier(newColumn)));
    const bool empty = RowCount(s.db(), kTable) == 0;
    if (!empty) {
        // The engine would read an unknown quoted name as a text: the source column is checked.
        if (!s.db().columnNames(kTable).contains(sourceColumn, Qt::CaseInsensitive))
            throw platform::VbError(platform::vberr::kInvalidProcedureCall,
                                    QStringLiteral("Release %1 is not in the release table").arg(sourceRelease));
        Statement(s.db(), QStringLiteral("UPDATE %1 SET %2 = %3")
                              .arg(QuoteIdentifier(kTable), QuoteIdentifier(newColumn), QuoteIdentifier(sourceColumn)))
            .run();
    }
    transaction.commit();
    return empty ? CreateOutcome::SourceEmpty : CreateOutcome::Created;
}

void RestoreReleasesFromBackup(Environment &env, const Progress &progress) {
    WriteSession s(env);
    Database &db = s.db();
    if (!modTools::TableExists(db, kTable))
        throw platform::ComponentError(platform::comperr::kReleaseTable, platform::comperr::kReleaseTableMissingText);
    if (!modTools::TableExists(db, kBackup))
        throw platform::ComponentError(platform::comperr::kReleaseTable, platform::comperr::kReleaseBackupMissingText);

    // The back-up's columns with their declared types.
    QStringList definitions;
    {
        Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(kBackup)));
        while (info.step()) {
            const QString type = info.column(u"type").toText();
            definitions << QuoteIdentifier(info.column(u"name").toText()) + (type.isEmpty() ? QString() : u' ' + type);
        }
    }
    const int rows = RowCount(db, kBackup);
    const int maximum = static_cast<int>(definitions.size()) + 1 + rows;
    if (progress)
        progress(0, maximum);

    Transaction transaction(db);
    db.executeScript(QStringLiteral("DROP TABLE %1; CREATE TABLE %1 (%2);")
                         .arg(QuoteIdentifier(kTable), definitions.join(QStringLiteral(", "))));
    if (progress)
        progress(static_cast<int>(definitions.size()) + 1, maximum);
    Statement(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2 ORDER BY rowid")
                      .arg(QuoteIdentifier(kTable), QuoteIdentifier(kBackup)))
        .run();
    transaction.commit();
    if (progress)
        progress(maximum, maximum);
}

QStringList ListFolderFiles(const QString &folder) {
    QStringList names;
    if (!folder.isEmpty())
        names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (names.isEmpty())
        names << QString();
    return names;
}

bool LooksLikeReleaseFile(const QString &fileName) {
    return fileName.contains(u'_') && fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) &&
           ReleaseFileColumn(fileName).isEmpty();
}

ImportResult ImportReleasesFromTxt(Environment &env, const QString &folder, const QStringList &names,
                                   const Progress &progress) {
    ImportResult result;
    QStringList columns;
    std::vector<QStringList> lists;
    int count = 0;
    for (const QString &name : names)
        count += ReleaseFileColumn(name).isEmpty() ? 0 : 1;
    const int maximum = count + 1;
    if (progress)
        progress(0, maximum);

    // Every file is read before the table is touched.
    for (const QString &name : names) {
        const QString column = ReleaseFileColumn(name);
        if (column.isEmpty()) {
            if (LooksLikeReleaseFile(name))
                result.skipped << name;
            continue;
        }
        lists.push_back(ReadReleaseFile(QDir(folder).filePath(name)));
        columns << column;
        if (progress)
            progress(static_cast<int>(columns.size()), maximum);
    }
    if (columns.isEmpty())
        return result;

    QStringList definitions;
    QStringList placeholders;
    for (const QString &column : columns) {
        definitions << QuoteIdentifier(column) + QStringLiteral(" TEXT");
        placeholders << QStringLiteral("?");
    }
    qsizetype rows = 0;
    for (const QStringList &list : lists)
        rows = std::max(rows, list.size());

    WriteSession s(env);
    Database &db = s.db();
    Transaction transaction(db);
    db.executeScript(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (%2);")
                         .arg(QuoteIdentifier(kTable), definitions.join(QStringLiteral(", "))));
    Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                             .arg(QuoteIdentifier(kTable), placeholders.join(QStringLiteral(", "))));
    for (qsizetype row = 0; row < rows; ++row) {
        for (size_t c = 0; c < lists.size(); ++c)
            insert.bind(static_cast<int>(c) + 1, row < lists[c].size() ? Value(lists[c][row]) : Value());
        insert.run();
        insert.reset();
    }
    transaction.commit();
    if (progress)
        progress(maximum, maximum);
    result.imported = static_cast<int>(columns.size());
    return result;
}

namespace {

// The release file of a column: "19_32.txt" for RLS19_32.
QString ExportName(const QString &column) { return QString(ColumnRelease(column)).replace(u'.', u'_') + QStringLiteral(".txt"); }

}  // namespace

QStringList ExportedFilesIn(Environment &env, const QString &folder) {
    RefDbSession session(env, env.gsReleaseDbPath, Access::ReadOnly, Password::Without);
    QStringList present;
    for (const QString &column : session.database().columnNames(kTable))
        if (QFileInfo(QDir(folder).filePath(ExportName(column))).isFile())
            present << ExportName(column);
    return present;
}

QStringList ExportReleasesToTxt(Environment &env, const QString &folder) {
    RefDbSession session(env, env.gsReleaseDbPath, Access::ReadOnly, Password::Without);
    Database &db = session.database();
    QStringList written;
    try {
        for (const QString &column : db.columnNames(kTable)) {
            const QString name = ExportName(column);
            vb::TextWriter out(QDir(folder).filePath(name), vb::TextWriter::Mode::Replace);
            Statement rows(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(QuoteIdentifier(column), QuoteIdentifier(kTable)));
            while (rows.step()) {
                const QString value = vb::Trim(rows.column(0).toText());
                if (value == QStringLiteral("END"))
                    break;
                out.writeLine(value.isEmpty() ? QStringLiteral(" ") : value);
            }
            out.writeLine(QStringLiteral("END"));
            out.close();
            written << name;
        }
    } catch (const platform::StorageError &e) {
        // Stopped part way: which files stand written, so that the user knows what to trust.
        throw platform::StorageError(e.number(),
                                     e.description() + u'\r' +
                                         (written.isEmpty() ? QStringLiteral("The export stopped before any file was written.")
                                                            : QStringLiteral("The export stopped after writing: ") +
                                                                  written.join(QStringLiteral(", ")) + u'.'),
                                     e);
    }
    return written;
}

}  // namespace refdata
