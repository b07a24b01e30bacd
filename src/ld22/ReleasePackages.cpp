// The release package list from the release database, and the grid layout.
#include "ld22/ReleasePackages.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"
#include "state/Ld22.h"

#include <QRegularExpression>

namespace ModNonFBP {
namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

constexpr qsizetype kUkPosition = 190;  // the package that only U.K. - BT sites have

// Serves both the form check and the column check below, so a malformed release such as 21.4C and
// one without a column give the same text.
[[noreturn]] void RaiseNotInTable(const QString &release) {
    throw ComponentError(comperr::kReleasePackages,
                         QStringLiteral("Release ") + release + QStringLiteral(" is not in the release table"));
}

}  // namespace

void LoadReleasePackages(Environment &env, QStringList &list, const QString &release, bool siteUkBt) {
    platform::RaisingAs(comperr::kReleasePackages, {}, [&] {
        // The dot is tested apart from the form because it has a text of its own: "21" fails here,
        // while "21.4C" gets past and fails the form.
        if (!release.contains(u'.'))
            throw ComponentError(comperr::kReleasePackages, QStringLiteral("Incorrect Release Format : ") + release);
        // The release may come from a file (an LD22 file's RELEASE line): only digits "." digits
        // make a column name.
        static const QRegularExpression form(QStringLiteral("^([0-9]+)\\.([0-9]+)$"));
        const QRegularExpressionMatch parts = form.match(release);
        if (!parts.hasMatch())
            RaiseNotInTable(release);
        // The digits are taken as written, leading zeros included: 19.32 gives RLS19_32, and 25.04
        // gives RLS25_04, not RLS25_4.
        const QString column = QStringLiteral("RLS") + parts.captured(1) + u'_' + parts.captured(2);

        refdata::RefDbSession session(env, env.gsReleaseDbPath, platform::db::Access::ReadOnly,
                                      refdata::Password::Without);
        platform::db::Database &db = session.database();
        if (!db.columnNames(u"ALL_RELEASES").contains(column, Qt::CaseInsensitive))
            RaiseNotInTable(release);
        // The position in the list is the package number, so the rows must come in stored order;
        // any other order would give the mnemonics wrong numbers.
        platform::db::Statement st(db, QStringLiteral("SELECT ") + platform::db::QuoteIdentifier(column) +
                                           QStringLiteral(" FROM ALL_RELEASES ORDER BY rowid"));
        // The first row is fetched before the loop, which reads the current row and then steps;
        // this way a column without rows has its own error.
        if (!st.step())
            throw ComponentError(comperr::kReleasePackages, QStringLiteral("Reading data in D\\B"));

        QStringList names;
        bool ended = false;
        do {
            const platform::db::Value cell = st.column(0);
            // A Null or blank cell still adds an empty name. Skipping it would move every later
            // package one number down.
            const QString name = cell.isNull() ? QString() : cell.toText().trimmed();
            if (name == u"END") {
                ended = true;
                break;
            }
            // The size is tested before the next step, so at most 400 rows are read. END can be
            // found at position 399 at the latest, and the list with its END entry then has
            // exactly 400 names, which the grid still holds.
            names.append(name);
        } while (names.size() < ld22::PackageGrid::kCapacity && st.step());
        if (!ended)
            throw ComponentError(comperr::kReleasePackages,
                                 QStringLiteral("Release ") + release +
                                     QStringLiteral(" has no END row within the %1 packages of the package grid")
                                         .arg(ld22::PackageGrid::kCapacity));
        names.append(QString());  // the END position
        // The last index is the END position. With END at 190 the entry stays empty as the end
        // mark; with END at 191 position 190 is a package and is overwritten, whatever the table
        // holds there.
        if (names.size() - 1 > kUkPosition)
            names[kUkPosition] = siteUkBt ? QStringLiteral("UK") : QString();
        // The caller's list is assigned as the last step, so a failure above leaves it as it was.
        list = names;
    });
}

void BuildPackageGrid(ld22::PackageGrid &grid, const QStringList &pkgNames, Ld22State &ld22, const QString &release) {
    platform::RaisingAs(comperr::kPackageGrid, {}, [&] {
        // Tested before the layout, so that a list that is too long changes neither the grid nor
        // the state.
        if (pkgNames.size() > ld22::PackageGrid::kCapacity)
            throw ComponentError(comperr::kPackageGrid, QStringLiteral("Release %1 lists %2 packages: the package grid holds %3")
                                                            .arg(release)
                                                            .arg(pkgNames.size())
                                                            .arg(ld22::PackageGrid::kCapacity));
        grid.layOut(pkgNames);
        QStringList mnemonics;
        mnemonics.reserve(pkgNames.size());
        for (const QString &name : pkgNames)
            mnemonics.append(name.trimmed());
        ld22.gaFeatureMne = mnemonics;
        // The number counts the END entry too: packages 0 to 299 with END at 300 give 301. The
        // check above keeps it at 400 or less, well within 16 bits.
        ld22.giMaxFeatureNo = static_cast<int16_t>(pkgNames.size());
    });
}

}  // namespace ModNonFBP
