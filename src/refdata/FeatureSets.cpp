// FEATURES_SETS, PKG_OPTION_EXCEPTION, SYSTEM_FEATURES and the package-number look-up.
#include "refdata/FeatureSets.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"

#include <initializer_list>
#include <optional>

using platform::db::Access;
using platform::db::Recordset;
using platform::db::Statement;
using platform::db::Value;

namespace modTools {
namespace {

// Ends the load with the component error for feature set data. A detail goes on a second line
// after a carriage return; with none the fixed text stands alone. Thrown inside LoadFeatureSets,
// it still passes through that method's catch.
[[noreturn]] void DataError(const QString &detail = QString()) {
    const QString text = platform::comperr::kFeatureSetsDataText;
    throw platform::ComponentError(platform::comperr::kLoadFeatureSets, detail.isEmpty() ? text : text + u'\r' + detail,
                                   QStringLiteral("LoadFeatureSets"));
}

// A list column of PKG_OPTION_EXCEPTION or SYSTEM_FEATURES: a missing final ";" is added in the
// table, then the numbers are parsed.
void RepairAndParse(Recordset &rs, int position, std::vector<int16_t> &list) {
    // Empty text gets no ";" and adds nothing to the list. The added ";" matters to
    // ParsePackageList, whose loop needs a start below the length: "3" has length 1 and would give
    // nothing, while "3;" gives 3.
    QString text = rs.value(0, position).toText();
    if (!text.isEmpty() && !text.endsWith(u';')) {
        text += u';';
        rs.update(0, position, text);
    }
    ParsePackageList(text, list);
}

// Step 5 of the level matrix: one level cell of one row.
enum class Offer { Yes, No, Bad };
// Only the start of the cell counts, whatever its case: "Yes, optional" is Yes and "None" is No. A
// blank cell is No too, so a Null repaired to empty text means not offered. Other text is Bad,
// which stops the whole load.
Offer OfferOf(const QString &cell) {
    if (vb::Trim(vb::UCase(vb::Left(cell, 3))) == u"YES")
        return Offer::Yes;
    if (vb::Trim(cell).isEmpty() || vb::Trim(vb::UCase(vb::Left(cell, 2))) == u"NO")
        return Offer::No;
    return Offer::Bad;
}

// Fills the level matrix and the names from the rows of one release, type and country, then
// appends the retired packages. No matching row is an error, not an empty matrix.
void ReadFeaturesSets(platform::db::Database &db, const QString &release, const QString &systemClass,
                      const QString &country, std::vector<int16_t> &retired, state::Array2D<int16_t> &featureSets,
                      QStringList &pkgNames) {
    Statement st(db, u"SELECT rowid, * FROM FEATURES_SETS WHERE RELEASE = ? AND TYPE = ? AND COUNTRY = ? "
                     u"ORDER BY PKG_NO, rowid");
    st.bindAll({release, systemClass, country});
    Recordset rs(st, QStringLiteral("FEATURES_SETS"));
    if (rs.isEmpty())
        DataError();
    const int n = rs.count();
    const int columns = rs.columnCount();
    // The bounds are the highest indexes, not sizes. With 9 columns, positions 6 to 8 hold levels
    // 1 to 3, so the first bound is 3; with n rows the packages run from 0 to n - 1.
    featureSets.redim(columns - 6, n - 1);
    pkgNames = QStringList(n);

    // The matrix is indexed by package number, so row i must be package i: a gap or a doubled
    // number would shift every later package silently.
    for (int i = 0; i < n; ++i) {
        // The rows come sorted by package number, so the first mismatch shows the fault: numbers
        // 0, 1, 3 stop at row 2, and 0, 1, 1 stop there as well.
        const Value &pkgNo = rs.value(i, 3);
        if (pkgNo.isNull() || pkgNo.toDouble() != i)
            DataError(QStringLiteral("FEATURES_SETS %1 %2 %3: package number %4 expected, %5 found")
                          .arg(release, systemClass, country)
                          .arg(i)
                          .arg(pkgNo.isNull() ? QStringLiteral("none") : pkgNo.toText()));
    }

    for (int i = 0; i < n; ++i) {
        for (int f = 6; f < columns; ++f) {
            const int level = f - 5;
            if (rs.value(i, f).isNull())
                rs.update(i, f, QString());   // the in-place repair, in this same open
            switch (OfferOf(rs.value(i, f).toText())) {
            case Offer::Yes:
                featureSets(level, i) = 1;
                // The name is taken only when some level offers the package; one offered at no
                // level keeps an empty name.
                pkgNames[i] = rs.value(i, 4).toText();
                break;
            case Offer::No:
                featureSets(level, i) = 0;
                break;
            case Offer::Bad:
                DataError();
            }
        }
    }
    // Runs after every level cell has been accepted. The match with "RETIRED" is exact, case
    // included, and the numbers go behind what the list already holds.
    for (int i = 0; i < n; ++i)
        if (rs.value(i, 5).toText() == u"RETIRED")
            retired.push_back(vb::CInt(vb::Val(rs.value(i, 3).toText())));
}

// Uses only the first row by rowid if several match; no row is an error. Null lists are stored as
// empty text before they are parsed.
void ReadOptionsAndExceptions(platform::db::Database &db, const QString &release, const QString &systemClass,
                              const QString &site, std::vector<int16_t> &exceptions, std::vector<int16_t> &options) {
    Statement st(db, u"SELECT rowid, * FROM PKG_OPTION_EXCEPTION WHERE RELEASE = ? AND TYPE = ? AND SITE = ? "
                     u"ORDER BY rowid");
    st.bindAll({release, systemClass, site});
    Recordset rs(st, QStringLiteral("PKG_OPTION_EXCEPTION"));
    if (rs.isEmpty())
        DataError();
    for (int position : {3, 4})
        if (rs.value(0, position).isNull())
            rs.update(0, position, QString());
    // Column 3 holds the options and column 4 the exceptions, the reverse of the parameter order.
    RepairAndParse(rs, 3, options);
    RepairAndParse(rs, 4, exceptions);
}

// Unlike the other two reads, a missing row is no error here: the list becomes two zeros. A row
// with a Null list leaves the caller's single zero as it is.
void ReadSystemFeatures(platform::db::Database &db, int16_t machineType, const QString &targetRelease,
                        std::vector<int16_t> &systemPkgs) {
    Statement st(db, u"SELECT rowid, FEATURES FROM SYSTEM_FEATURES WHERE VERSION = ? AND RELEASE = ? ORDER BY rowid");
    st.bindAll({static_cast<int>(machineType), targetRelease});
    Recordset rs(st, QStringLiteral("SYSTEM_FEATURES"));
    if (rs.isEmpty()) {
        systemPkgs.assign(2, 0);
        return;
    }
    // Positions leave out the rowid, so 0 is FEATURES.
    if (!rs.value(0, 0).isNull())   // a Null list is left alone and gives no numbers
        RepairAndParse(rs, 0, systemPkgs);
}

}  // namespace

// Without gbDSN the key is the plain region. With it, region NA is required for "DSN-NA" in all
// three cases: default site Canada, default site US, or default region CALA without gbSUPP. Region
// NA with CALA and gbSUPP set, and another default site, gives "DSN-INTER".
QString FeatureSetsCountryKey(const LoadState &state) {
    if (!state.identity.gbDSN)
        return state.region.gsRegion;
    const bool northAmerican =
        state.region.gsRegion == u"NA" && (state.region.gsDfltSiteLocation == u"Canada" || state.region.gsDfltSiteLocation == u"US" ||
                                    (state.region.gsDfltRegion == u"CALA" && !state.identity.gbSUPP));
    return northAmerican ? QStringLiteral("DSN-NA") : QStringLiteral("DSN-INTER");
}

// The site column of PKG_OPTION_EXCEPTION holds the same DSN keys as the country column of
// FEATURES_SETS; only without gbDSN is it a real site.
QString OptionExceptionSiteKey(const LoadState &state) {
    return state.identity.gbDSN ? FeatureSetsCountryKey(state) : state.region.gsSiteLocation;
}

// Appends to the list without clearing it, so a leading zero set by the caller stays. Positions
// count from 1: in "4;x;12;" the items start at 1, 3 and 5, and "x" is skipped as not numeric,
// giving 4 and 12.
void ParsePackageList(const QString &text, std::vector<int16_t> &list) {
    const int length = vb::Len(text);
    int s = 1;
    while (s < length) {
        int p = vb::InStr(s, text, u";");
        if (p == 0)
            p = length + 1;   // no ";" left: the rest is the last item
        const QString item = vb::Mid(text, s, p - s);
        if (vb::IsNumeric(item))
            list.push_back(vb::CInt(vb::Trim(item)));
        s = p + 1;
    }
}

void LoadFeatureSets(LoadState &state, const QString &release, const QString &systemClass, int16_t machineType,
                     std::vector<int16_t> &retired, std::vector<int16_t> &exceptions, std::vector<int16_t> &options,
                     state::Array2D<int16_t> &featureSets, QStringList &pkgNames, std::vector<int16_t> &systemPkgs) {
    // Each list starts with a zero at index 0, so the parsed numbers begin at index 1.
    retired.assign(1, 0);
    exceptions.assign(1, 0);
    options.assign(1, 0);
    try {
        // Opened for writing because the reads repair Null cells and missing final ";" in the
        // tables.
        refdata::RefDbSession session(state.env, state.env.gsMainDbPath, Access::ReadWrite);
        platform::db::Database &db = session.database();
        ReadFeaturesSets(db, release, systemClass, FeatureSetsCountryKey(state), retired, featureSets, pkgNames);
        ReadOptionsAndExceptions(db, release, systemClass, OptionExceptionSiteKey(state), exceptions, options);
        // Reset only once the first two reads have succeeded. After an earlier failure systemPkgs
        // keeps its old content, while the other outputs may be partly filled.
        systemPkgs.assign(1, 0);
        ReadSystemFeatures(db, machineType, state.control.gsTargetRelease, systemPkgs);
    } catch (...) {
        platform::RaiseAs(platform::comperr::kLoadFeatureSets, {.source = QStringLiteral("LoadFeatureSets")});
    }
}

// Returns false and leaves number untouched when no row matches. It needs the database in the
// state to be open already, unlike LoadFeatureSets, which opens its own session.
bool GetPackageNumber(LoadState &state, const QString &release, QString &number, const QString &mnemonic) {
    try {
        if (!state.env.goDatabase)
            throw platform::VbError(platform::vberr::kObjectVariableNotSet,
                                    QStringLiteral("The reference database is not open."));
        platform::db::Database &db = *state.env.goDatabase;
        // Gives the first column of the first row. An empty optional means no row at all, which
        // differs from a row with empty text: the latter counts as found and stops the search.
        auto firstValue = [&](QStringView sql, std::initializer_list<Value> values) -> std::optional<QString> {
            Statement st(db, sql);
            st.bindAll(values);
            if (!st.step())
                return std::nullopt;
            return st.column(0).toText();
        };
        std::optional<QString> found;
        if (release == u"08") {
            found = firstValue(u"SELECT PKG_NUMBER FROM MULTI_MNE_PKG_X08 WHERE PKG_MNE = ? ORDER BY rowid", {mnemonic});
        } else {
            // The release argument only picks the branch; the query itself goes by the target
            // release and region in the state. MULTI_MNE_PKG is asked only when this finds no row.
            found = firstValue(u"SELECT PKG_NO FROM FEATURES_SETS WHERE MNE = ? AND RELEASE = ? AND COUNTRY = ? "
                               u"ORDER BY rowid",
                               {mnemonic, state.control.gsTargetRelease, state.region.gsRegion});
            if (!found)
                found = firstValue(u"SELECT PKG_NUMBER FROM MULTI_MNE_PKG WHERE PKG_MNE = ? ORDER BY rowid", {mnemonic});
        }
        if (!found)
            return false;
        number = *found;
        return true;
    } catch (...) {
        platform::RaiseAs(platform::comperr::kFeatureList, {.source = QStringLiteral("GetPackageNumber")});
    }
}

}  // namespace modTools
