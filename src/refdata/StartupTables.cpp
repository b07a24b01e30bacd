// VERSION, FEAT_LEVEL, CTRY_SITE and the release list.
#include "refdata/StartupTables.h"

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/vb/Strings.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"

#include <QVariant>

using platform::db::Access;
using platform::db::Recordset;
using platform::db::Statement;
using platform::db::Value;

namespace modTools {
namespace {

// The failure box of the start-up readers: the error's text, critical icon, title gsAppTitle.
void ShowFailure(const Environment &env, const QString &text) {
    platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Critical, env.gsAppTitle);
}

// Keeps a database Null apart from a cell that was never filled. Null becomes a valid QVariant
// holding nullptr, while the invalid QVariant stands for Empty. isNull() is true for both, so a
// caller that must tell them apart has to ask isValid().
QVariant ToVariant(const Value &v) {
    switch (v.type()) {
    case Value::Type::Null:
        return QVariant::fromValue(nullptr);
    // fromValue takes the variant's type from its argument, so the cast makes every integer cell a
    // qlonglong.
    case Value::Type::Integer:
        return QVariant::fromValue(static_cast<qlonglong>(*v.integer()));
    case Value::Type::Real:
        return QVariant(*v.real());
    case Value::Type::Text:
        return QVariant(*v.text());
    }
    return QVariant();
}

// A text column that the reader expects to hold text: Null is the runtime's "Invalid use of Null",
// with the table and column named.
QString RequiredText(const Value &v, const char *column) {
    if (v.isNull())
        throw platform::VbError(platform::vberr::kInvalidUseOfNull,
                                QStringLiteral("Invalid use of Null: %1 is empty").arg(QString::fromLatin1(column)));
    return v.toText();
}

}  // namespace

void LoadVersionTable(LoadState &state) {
    try {
        // The flag leaves the inner block so that the session has ended before a box waits for the
        // user. An exception likewise ends the session on its way to the catch.
        bool empty = false;
        {
            refdata::RefDbSession session(state.env, state.env.gsMainDbPath, Access::ReadOnly);
            Statement st(session.database(), u"SELECT * FROM VERSION ORDER BY rowid");
            const Recordset rs(st);
            empty = rs.isEmpty();
            if (!empty) {
                // Cells are fetched by these names, so indexes 0 to 4 keep this meaning whatever
                // the column order of the table.
                static const char16_t *const kColumns[] = {u"VERSION", u"SYSTEM", u"OPTION", u"CPU", u"EXTRACT_TYPE"};
                // redim takes the highest indexes, not sizes: 3 rows of 8 columns give 2 and 7. An
                // empty table must not get here, since its row bound would be -1.
                state.features.gaVersionTable.redim(rs.count() - 1, rs.columnCount() - 1);
                for (int i = 0; i < rs.count(); ++i)
                    for (int c = 0; c < 5; ++c)
                        state.features.gaVersionTable(i, c) = ToVariant(rs.value(i, QStringView(kColumns[c])));
            }
        }
        if (empty)
            ShowFailure(state.env, QStringLiteral("VERSION table is empty"));
    } catch (const platform::Error &e) {
        ShowFailure(state.env, e.description());
    }
}

void LoadFeatureLevels(Environment &env, const QString &release, QStringList &levels, QStringList &names) {
    try {
        bool empty = false;
        {
            // Opened for writing, unlike the other readers here, because a Null CHILDREN is
            // replaced in the table during the loop.
            refdata::RefDbSession session(env, env.gsMainDbPath, Access::ReadWrite);
            Statement st(session.database(),
                         u"SELECT rowid, SERVICE, SERVICE_NAME, CHILDREN FROM FEAT_LEVEL WHERE RELEASE = ? ORDER BY rowid");
            st.bind(1, release);
            Recordset rs(st, QStringLiteral("FEAT_LEVEL"));
            empty = rs.isEmpty();
            if (!empty) {
                const int n = rs.count();
                // The extra element makes the index equal to the service level: 3 rows give 4
                // elements, and row i = 0 fills element 1. Both lists are replaced before any row
                // is read, so a failure in the loop leaves the remaining elements empty.
                levels = QStringList(n + 1);
                names = QStringList(n + 1);
                const int children = rs.columnIndex(u"CHILDREN");
                for (int i = 0; i < n; ++i) {
                    if (rs.value(i, children).isNull())
                        rs.update(i, children, QString());   // the in-place repair, in this same open
                    names[i + 1] = RequiredText(rs.value(i, u"SERVICE_NAME"), "FEAT_LEVEL.SERVICE_NAME");
                    levels[i + 1] = rs.value(i, children).toText();
                }
            }
        }
        if (empty)
            ShowFailure(env, QStringLiteral("FEAT_LEVEL table is empty"));
    } catch (const platform::Error &e) {
        ShowFailure(env, e.description());
    }
}

QString GetSiteRegion(Environment &env, const QString &siteLocation, int32_t &fbpReleaseRef) {
    QString region;
    try {
        QString key;
        {
            refdata::RefDbSession session(env, env.gsMainDbPath, Access::ReadOnly);
            Statement st(session.database(),
                         u"SELECT REGION, LD22, FBP_TYPE, FBP_TYPE_ISSUE FROM CTRY_SITE WHERE SITE = ? ORDER BY rowid");
            st.bind(1, siteLocation);
            // Only one step is taken, so if a site has several rows the one with the lowest rowid
            // counts.
            if (!st.step())
                return region;   // an unknown site: no region, nothing shown
            // Set before the key is examined, so a key without a reference still returns the
            // region. A Null REGION throws here, and the result stays empty.
            region = RequiredText(st.column(u"REGION"), "CTRY_SITE.REGION");
            // Trimming each part before joining lets "25 " and "30" form "2530", which gives
            // reference 2 below.
            key = vb::Trim(st.column(u"FBP_TYPE").toText()) + vb::Trim(st.column(u"FBP_TYPE_ISSUE").toText());
        }
        static const struct {
            const char16_t *key;
            int32_t reference;
        } kReferences[] = {{u"2400", 0}, {u"2500", 1}, {u"2530", 2}, {u"2600", 3}};
        for (const auto &r : kReferences) {
            if (key == QStringView(r.key)) {
                fbpReleaseRef = r.reference;
                return region;
            }
        }
        ShowFailure(env, QStringLiteral("Can not identify FBP Release Reference"));
    } catch (const platform::Error &e) {
        ShowFailure(env, e.description());
    }
    return region;
}

void FillReleaseList(Environment &env, ItemList &list) {
    list.clear();
    // Added before the database is opened, so a failed open still leaves this one item in the
    // list.
    list.addItem(QString());
    refdata::RefDbSession session(env, env.gsReleaseDbPath, Access::ReadOnly, refdata::Password::Without);
    const QStringList fields = session.database().columnNames(u"ALL_RELEASES");
    for (const QString &name : fields) {
        // RLS<major>_<minor>: the characters from the fourth up to the "_", ".", the rest.
        const int p = vb::InStr(name, u"_");
        // Positions count from 1. In "RLS19_32" the "_" is at p = 6, so Mid(name, 4, 2) gives "19"
        // and Mid(name, 7) gives "32".
        list.addItem(vb::Mid(name, 4, p - 4) + u'.' + vb::Mid(name, p + 1));
    }
}

QStringList ReleaseListItems(Environment &env) {
    QStringList items;
    // The adapter holds a reference to items, so the texts arrive there directly and items must
    // outlive it.
    TextItems list(items);
    FillReleaseList(env, list);
    return items;
}

}  // namespace modTools
