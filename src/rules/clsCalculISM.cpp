#include "rules/clsCalculISM.h"

#include "platform/Errors.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/RuleTables.h"

namespace {

const QString kRowsQuery = QStringLiteral("select Condition,ISM_NAME,EXPRESSION from CALCUL_ISM order by Priority");
const QString kAliasQuery = QStringLiteral(
    "select \"COLUMN\",OLD_WORD,NEW_WORD from ALIAS_CALCULS_ISM where \"COLUMN\" = ? collate nocase order by rowid");

// A count as the formulas take it: the Integer member through its decimal text to a Double.
double count(int16_t member) { return vb::Val(vb::CStr(member)); }

constexpr double kRelease253 = 25.3;

bool smallSystem(const clsSharedData &s) { return s.Sys_Type.contains(u"34"); }

// The special-site tests: unconfigured units are left out of the figure.
bool wirelessSpecialSite(const clsSharedData &s) {
    return (smallSystem(s) && s.sSiteLocation == u"Canada") || (s.Sys_Release > kRelease253 && s.sRegion == u"CALA") ||
           s.sSiteLocation == u"US";
}
bool telephoneSpecialSite(const clsSharedData &s) {
    return (s.Sys_Release >= kRelease253 && smallSystem(s) && s.sSiteLocation == u"Canada") ||
           (s.Sys_Release > kRelease253 && s.sRegion == u"CALA") || s.sSiteLocation == u"US";
}

}  // namespace

clsCalculISM::clsCalculISM()
    : sharedData_(std::make_shared<clsSharedData>()), rows_(std::make_shared<std::vector<clsCalculISMDetails>>()) {}

const clsSharedData &clsCalculISM::shared() const {
    if (!sharedData_)
        throw platform::VbError(platform::vberr::kObjectVariableNotSet);
    return *sharedData_;
}

QString clsCalculISM::calculateInternet() const { return vb::Str(count(shared().i_IP_set)); }

QString clsCalculISM::calculateVisitor() const { return vb::Str(count(shared().i_wireless_visitors)); }

QString clsCalculISM::calculateClass() const { return vb::Str(count(shared().i_class_sets)); }

QString clsCalculISM::calculateWireless() const {
    const clsSharedData &s = shared();
    double figure = count(s.i_analogue_wireless_sets) + count(s.i_DCS_wireless_set);
    if (!wirelessSpecialSite(s))
        figure += count(s.i_unconfig_Wrls);
    return vb::Str(figure);
}

QString clsCalculISM::calculateACD_Agent() const {
    const clsSharedData &s = shared();
    return vb::Str(count(s.i_acd_analogue_set) + count(s.i_acd_digital_set) + count(s.i_acd_IP_set) -
                   count(s.i_mail_agent) - count(s.i_pilot_agent));
}

int32_t clsCalculISM::calculateAnalog() const {
    const clsSharedData &s = shared();
    double figure = count(s.i_analogue_set) + count(s.i_acd_analogue_set);
    if (!telephoneSpecialSite(s))
        figure += count(s.i_unconfig_units500);
    figure = figure - count(s.i_class_sets) - count(s.i_analog_phantom_port);
    return vb::CLng(vb::Str(figure));
}

int32_t clsCalculISM::calculateDigital() const {
    const clsSharedData &s = shared();
    double figure = count(s.i_digital_voice_set) + count(s.i_acd_digital_set);
    if (!telephoneSpecialSite(s))
        figure += count(s.i_unconfig_units2000);
    figure = figure - count(s.i_digital_phantom_port) - count(s.i_mail_agent) - count(s.i_pilot_agent);
    return vb::CLng(vb::Str(figure));
}

bool clsCalculISM::getCalculISM() {
    if (!rows_ || !sharedData_) {
        lastFailure_ = platform::VbError(platform::vberr::kObjectVariableNotSet).description();
        return false;
    }
    std::vector<clsCalculISMDetails> &rows = *rows_;
    return rules::ReadRuleTable(
        *sharedData_, kRowsQuery, {},
        [&rows](const platform::db::Recordset &rs, int i) {
            clsCalculISMDetails d;
            d.Condition = rules::ColumnText(rs, i, u"Condition");
            d.Expression = rules::ColumnText(rs, i, u"EXPRESSION");
            d.ISM_Name = rules::ColumnText(rs, i, u"ISM_NAME");
            rows.push_back(std::move(d));
        },
        &lastFailure_);
}

bool clsCalculISM::replaceAlias() {
    return rules::Trapped(
        [this] {
            rules::RulesDatabase db(shared());
            if (!rows_)
                throw platform::VbError(platform::vberr::kObjectVariableNotSet);
            for (clsCalculISMDetails &row : *rows_) {
                // The alias rows are read anew for every formula row.
                const platform::db::Recordset aliases = db.query(kAliasQuery, {QStringLiteral("EXPRESSION")});
                for (int a = 0; a < aliases.count(); ++a) {
                    const platform::db::Value &oldWord = aliases.value(a, u"OLD_WORD");
                    const platform::db::Value &newWord = aliases.value(a, u"NEW_WORD");
                    if (oldWord.isNull() || newWord.isNull())
                        throw platform::VbError(platform::vberr::kInvalidUseOfNull);
                    row.Expression = vb::Replace(row.Expression, oldWord.toText(), newWord.toText());
                }
            }
        },
        &lastFailure_);
}
