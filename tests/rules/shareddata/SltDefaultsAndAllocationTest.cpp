// The default tests on a LOG file's SLT matrix, the wired-for allocation maxima, and the matrix
// read once per file.
#include "rules/clsISM.h"
#include "rules/clsSharedData.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "rules/RulesTestSupport.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// An SLT matrix with the given lines after the request, CR LF ended, and a last line after it.
QByteArray Matrix(const QByteArray &lines) {
    return QByteArray("LD 22\nREQ  SLT\n" + lines + "REQ  ****\nlast\n").replace("\n", "\r\n");
}

QByteArray Line(const char *name, int total) {
    return QByteArray(name) + "     " + QByteArray::number(total) + "  LEFT  0  USED  0\n";
}

class SltDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("work.tmp"));
        shared_.LOGFilename = path_;
    }
    void write(const QByteArray &bytes) { testsupport::WriteBytes(path_, bytes); }

    QTemporaryDir dir_;
    QString path_;
    clsSharedData shared_;
};

TEST_F(SltDefaults, classDefaultedOnlyAtRelease25_4) {
    struct Case {
        const char *name;
        QByteArray lines;
        const char *sysType;
        double release;
        bool expected;
    };
    const Case cases[] = {
        {"large at its factory default", Line("CLASS TELEPHONES", 32767), "Vanta 89C", 25.4, true},
        {"the same at release 25.3", Line("CLASS TELEPHONES", 32767), "Vanta 89C", 25.3, false},
        {"small at its factory default", Line("CLASS TELEPHONES", 2500), "Vanta 34C", 25.4, true},
        {"small at the large default", Line("CLASS TELEPHONES", 32767), "Vanta 34C", 25.4, false},
        {"large at the small default", Line("CLASS TELEPHONES", 2500), "Vanta 89C", 25.4, false},
        {"no line for it", Line("TNS", 40), "Vanta 34C", 25.4, true},
        {"a limit set", Line("CLASS TELEPHONES", 120), "Vanta 89C", 25.4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(Matrix(c.lines));
        shared_.Sys_Type = QString::fromLatin1(c.sysType);
        shared_.Sys_Release = c.release;
        EXPECT_EQ(shared_.CLASSDefaulted(), c.expected);
    }
}

TEST_F(SltDefaults, ismsDefaultedBySystemSize) {
    struct Case {
        const char *name;
        const char *sysType;
        std::optional<int> analogue, digital, acd, wireless;  // none: no line
        bool expected;
    };
    const Case cases[] = {
        {"small: defaults, a missing line and the wireless 1024", "Vanta 34C", 2500, std::nullopt, 2500, 1024, true},
        {"small with the wireless at the large default", "Vanta 34C", 2500, std::nullopt, 2500, 32767, false},
        {"small with the analogue at 1024", "Vanta 34C", 1024, 2500, 2500, 2500, false},
        {"large: all at 32767", "Vanta 89C", 32767, 32767, 32767, 32767, true},
        {"large: no lines at all", "Vanta 89C", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
        {"large with the small default", "Vanta 89C", 32767, 2500, 32767, 1024, false},
        {"large with an ACD limit set", "Vanta 89C", 32767, 32767, 400, 32767, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray lines;
        if (c.analogue)
            lines += Line("ANALOGUE TELEPHONES", *c.analogue);
        if (c.digital)
            lines += Line("DIGITAL TELEPHONES", *c.digital);
        if (c.wireless)
            lines += Line("WIRELESS TELEPHONES", *c.wireless);
        if (c.acd)
            lines += Line("ACD AGENTS", *c.acd);
        write(Matrix(lines));
        shared_.Sys_Type = QString::fromLatin1(c.sysType);
        for (const double release : {0.0, 25.4}) {  // the release plays no part
            shared_.Sys_Release = release;
            EXPECT_EQ(shared_.ISMsdefaulted(), c.expected);
        }
    }
}

TEST_F(SltDefaults, astDefaultedOnALargeSystemInAustraliaAt25_3) {
    struct Case {
        const char *name;
        const char *sysType;
        const char *site;
        double release;
        int ast;
        bool expected;
    };
    const Case cases[] = {
        {"every condition", "Vanta 89C", "Australia/NewZealand", 25.3, 5000, true},
        {"the site in lower case", "Vanta 89C", "australia/newzealand", 25.3, 5000, false},
        {"release 25.4", "Vanta 89C", "Australia/NewZealand", 25.4, 5000, false},
        {"a small system", "Vanta 34C", "Australia/NewZealand", 25.3, 5000, false},
        {"another limit", "Vanta 89C", "Australia/NewZealand", 25.3, 4000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(Matrix(Line("AST", c.ast)));
        shared_.Sys_Type = QString::fromLatin1(c.sysType);
        shared_.sSiteLocation = QString::fromLatin1(c.site);
        shared_.Sys_Release = c.release;
        EXPECT_EQ(shared_.ASTDefaulted(), c.expected);
    }
}

TEST_F(SltDefaults, everyValueIsReadBeforeAnyDecisionSoAnUnreadableFileFailsEachTest) {
    // At release 25.3 CLASSDefaulted and ASTDefaulted could answer False without the file; an
    // empty path or a file without the matrix still fails them.
    shared_.Sys_Release = 25.3;
    shared_.Sys_Type = QStringLiteral("Vanta 34C");
    for (const QByteArray &bytes : {QByteArray(), QByteArray("no request here\r\nlast\r\n")}) {
        write(bytes);
        for (const auto &test : {&clsSharedData::CLASSDefaulted, &clsSharedData::ISMsdefaulted,
                                 &clsSharedData::ASTDefaulted}) {
            QString text;
            EXPECT_EQ(testsupport::FailureOf([&] { (shared_.*test)(); }, &text),
                      platform::ComponentError::numberOf(platform::comperr::kSltEnabled));
            EXPECT_EQ(text, QStringLiteral("Unable to read SLT Matrix"));
        }
    }
    clsSharedData noFile;
    EXPECT_EQ(testsupport::FailureOf([&] { noFile.CLASSDefaulted(); }),
              platform::ComponentError::numberOf(platform::comperr::kSltEnabled));
}

TEST_F(SltDefaults, scriptsReachTheTestsByName) {
    write(Matrix(Line("CLASS TELEPHONES", 32767) + Line("AST", 5000)));
    auto shared = std::make_shared<clsSharedData>();
    shared->LOGFilename = path_;
    shared->Sys_Release = 25.4;
    shared->Sys_Type = QStringLiteral("Vanta 89C");
    const rulestest::Outcome o = rulestest::Evaluate({{QStringLiteral("fromPrj"), shared}}, QString(),
                                                     QStringLiteral("fromPrj.CLASSDefaulted() & \"|\" & "
                                                                    "fromprj.ISMSDEFAULTED & \"|\" & fromPrj.ASTDefaulted"));
    ASSERT_TRUE(std::holds_alternative<script::Value>(o)) << rulestest::Describe(o);
    EXPECT_EQ(std::get<script::Value>(o), script::Value::String(QStringLiteral("True|True|False")));
}

// The matrix of a file is scanned once while the file stays as it is; a change makes the next
// query scan it again. A file changed within the last two seconds is never kept.
TEST_F(SltDefaults, theMatrixIsScannedOncePerUnchangedFile) {
    write(Matrix(Line("CLASS TELEPHONES", 32767) + Line("ANALOGUE TELEPHONES", 100)));
    const QString link = dir_.filePath(QStringLiteral("link.tmp"));
    ASSERT_TRUE(QFile::link(path_, link));
    shared_.Sys_Release = 25.4;
    shared_.Sys_Type = QStringLiteral("Vanta 89C");

    // Freshly written: every query scans.
    int scans = clsSharedData::SltMatrixScans();
    EXPECT_TRUE(shared_.CLASSDefaulted());
    EXPECT_EQ(clsSharedData::SltMatrixScans(), scans + 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    scans = clsSharedData::SltMatrixScans();
    EXPECT_TRUE(shared_.CLASSDefaulted());
    EXPECT_FALSE(shared_.ISMsdefaulted());
    EXPECT_EQ(shared_.ism_extractSLTEnabledNC(QStringLiteral("analogue telephones"), link), 100);
    clsSharedData other;
    EXPECT_EQ(other.ism_extractSLTEnabledNC(QStringLiteral("TNS"), path_), -1);
    EXPECT_EQ(clsSharedData::SltMatrixScans(), scans + 1);

    // Rewritten with the same size: read anew.
    write(Matrix(Line("CLASS TELEPHONES", 12345) + Line("ANALOGUE TELEPHONES", 100)));
    EXPECT_EQ(shared_.ism_extractSLTEnabledNC(QStringLiteral("CLASS TELEPHONES"), path_), 12345);
    EXPECT_FALSE(shared_.CLASSDefaulted());
    EXPECT_EQ(clsSharedData::SltMatrixScans(), scans + 3);
}

// ---- the wired-for allocation maxima ----

struct Isms {
    std::vector<std::shared_ptr<clsISM>> objects;
    explicit Isms(int count) {
        for (int i = 0; i < count; ++i)
            objects.push_back(std::make_shared<clsISM>());
    }
    void addTo(clsSharedData &shared) const {
        for (const auto &o : objects)
            shared.colSystemISMs->append(o);
    }
};

TEST(WiredForMaxima, acdAgentsAndAstByRegionSiteReleaseAndSize) {
    struct Case {
        const char *name;
        const char *sysType, *region, *site;
        double release;
        bool gotoFbp;
        const char *reported;  // sReported of both the ACD-agent and the AST object
        std::optional<int> acd;  // none: does not apply (the argument keeps -7)
        std::optional<int> ast;
    };
    const char *L = "Vanta 89C";
    const char *S = "Vanta 34C";
    const Case cases[] = {
        {"large CALA at 25.4", L, "CALA", "Mexico", 25.4, true, "12", 40, 40},
        {"large CALA at 16", L, "CALA", "Mexico", 16, true, "12", 100, 40},
        {"large CALA, nothing reported", L, "CALA", "Mexico", 25.4, true, "N/A", std::nullopt, std::nullopt},
        {"large CALA, the LD22 route", L, "CALA", "Mexico", 25.4, false, "12", std::nullopt, std::nullopt},
        {"large in Canada", L, "NA", "Canada", 25.4, true, "12", 100, std::nullopt},
        {"large in Canada and CALA", L, "CALA", "Canada", 25.4, true, "12", 100, 40},
        {"large NA", L, "NA", "US", 25.4, true, "12", std::nullopt, std::nullopt},
        {"small NA at 25.4", S, "NA", "US", 25.4, true, "12", 40, 40},
        {"small NA at 16", S, "NA", "US", 16, true, "12", 100, std::nullopt},
        {"small CALA at 17", S, "CALA", "Chile", 17, true, "3", 40, 40},
        {"small in Canada but region EUROPE", S, "EUROPE", "Canada", 25.4, true, "12", std::nullopt, std::nullopt},
        {"small EUROPE", S, "EUROPE", "France", 25.4, true, "12", std::nullopt, std::nullopt},
        {"region in lower case", S, "na", "US", 25.4, true, "12", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Isms isms(27);
        isms.objects[0]->sReported = QString::fromLatin1(c.reported);
        isms.objects[0]->sLeft = QStringLiteral("00040");
        isms.objects[15]->sReported = QString::fromLatin1(c.reported);
        isms.objects[15]->sLeft = QStringLiteral(" 39.5");  // rounds half to even: 40
        clsSharedData shared;
        isms.addTo(shared);
        shared.Sys_Type = QString::fromLatin1(c.sysType);
        shared.sRegion = QString::fromLatin1(c.region);
        shared.sSiteLocation = QString::fromLatin1(c.site);
        shared.Sys_Release = c.release;
        shared.b_GotoFbp = c.gotoFbp;
        int32_t acd = -7;
        int32_t ast = -7;
        EXPECT_EQ(shared.getMaxACDAgentWiredFor(acd), c.acd.has_value());
        EXPECT_EQ(acd, c.acd.value_or(-7));
        EXPECT_EQ(shared.getMaxASTWiredFor(ast), c.ast.has_value());
        EXPECT_EQ(ast, c.ast.value_or(-7));
    }
}

TEST(WiredForMaxima, failWithTheCollectionsOrTheConversionsError) {
    clsSharedData shared;
    Isms(10).addTo(shared);  // no AST object at position 16
    shared.b_GotoFbp = true;
    int32_t max = 0;
    EXPECT_EQ(testsupport::FailureOf([&] { shared.getMaxASTWiredFor(max); }), platform::vberr::kSubscriptOutOfRange);

    clsSharedData large;
    Isms isms(27);
    isms.objects[0]->sReported = QStringLiteral("5");
    isms.objects[0]->sLeft = QStringLiteral("3000000000");
    isms.addTo(large);
    large.b_GotoFbp = true;
    large.sRegion = QStringLiteral("CALA");
    large.Sys_Release = 25.4;
    EXPECT_EQ(testsupport::FailureOf([&] { large.getMaxACDAgentWiredFor(max); }), platform::vberr::kOverflow);
    EXPECT_EQ(max, 0);
}

TEST(WiredForMaxima, aScriptGetsTheMaximumThroughItsVariable) {
    auto shared = std::make_shared<clsSharedData>();
    Isms isms(27);
    isms.objects[0]->sReported = QStringLiteral("12");
    isms.objects[0]->sLeft = QStringLiteral("00040");
    isms.addTo(*shared);
    shared->b_GotoFbp = true;
    shared->sRegion = QStringLiteral("CALA");
    shared->Sys_Release = 25.4;
    const rulestest::Outcome o = rulestest::Evaluate(
        {{QStringLiteral("fromPrj"), shared}}, QStringLiteral("m = 5 : a = fromPrj.getMaxACDAgentWiredFor(m) : t = 6 : "
                                                              "b = fromPrj.getMaxASTWiredFor(t)"),
        QStringLiteral("a & \"|\" & m & \"|\" & b & \"|\" & t"));
    ASSERT_TRUE(std::holds_alternative<script::Value>(o)) << rulestest::Describe(o);
    EXPECT_EQ(std::get<script::Value>(o), script::Value::String(QStringLiteral("True|40|False|6")));
}

}  // namespace
