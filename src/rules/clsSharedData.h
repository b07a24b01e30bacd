// clsSharedData: the data-and-service object of the rules engine, shared by the program and the
// scripts the engine generates.
//
// Every worker of the engine (clsRoute, and the ISM output and formula workers) creates its own
// object and exposes it as its SharedData; the program makes one of its own only to query a LOG
// file (the system identification reads the TNS limit through it). The program fills
// the members its script needs (database path and password, release, system type, region, site,
// set counts, allocation figures, the ISM objects), hands the object to the script host under a
// name ("fromPrj" for the upgrade-route script, "fromPrjData" for the ISM scripts), runs the
// script and reads the results back. Values set through one worker are not seen by another.
//
// Scripts reach every member by name without regard to letter case (the route script writes both
// fromPrj. and fromprj.). A property keeps whatever value of its type it is given; a value a script
// assigns, or passes to a helper, is converted to the declared type as the language converts it,
// and one that does not convert (a word for a Long, a Null for a String) fails the script with
// "Type mismatch". The password of the rules database can be set by a script but never read back
// by one: rule expressions have no use for it, and a script must not be able to show it.
//
// A script reaches no file but those of the current load: it reads the paths of the rules
// database and of the LOG working copy but cannot change them, and ism_extractSLTEnabledNC called
// from a script reads the working copy only (the same file, however its path is written). Each
// refusal is "Permission denied" (70). The program itself sets both paths and queries any file.
//
// The helpers (Str2Int ... IIFzero) are the small arithmetic of the rule expressions. They trap
// nothing: a run-time error inside one reaches the calling script. Numbers written as text always
// use "." as the decimal point.
#pragma once

#include "platform/script/HostObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class clsSharedData : public script::HostObject {
public:
    // Creates the empty collection colSystemISMs; every other member starts empty, 0 or False.
    clsSharedData();
    QString typeName() const override;

    // --- Set counts and allocations (ISM output paths and the ISM calculation) ---
    int16_t i_VMailTotal = 0;            // voice-mail total: Counts(9) of the VMA row of the set counts
    QString Sys_Generic;                 // generic of the PBX software (machine type), from the LOG file
    QString sSLOTalloc_Analog;           // analogue allocated total plus its split value, as decimal text
    QString sSLOTalloc_Digital;          // digital allocated total as shown
    int16_t i_IP_set = 0;                // IP sets
    int16_t i_wireless_visitors = 0;
    int16_t i_class_sets = 0;            // CLASS sets
    int16_t i_DCS_wireless_set = 0;
    int16_t i_mail_agent = 0;
    int16_t i_pilot_agent = 0;           // pilot agents (voice-mail ports)
    int16_t i_acd_IP_set = 0;
    int16_t i_analog_phantom_port = 0;
    int16_t i_unconfig_Wrls = 0;         // unconfigured wireless units
    int16_t i_unconfig_units2000 = 0;    // unconfigured units of the LUVU 2000 section
    int16_t i_unconfig_units500 = 0;     // unconfigured units of the LUVU 500 section
    int16_t i_digital_phantom_port = 0;
    int16_t i_analogue_wireless_sets = 0;
    int16_t i_acd_analogue_set = 0;
    int16_t i_acd_digital_set = 0;
    int16_t i_analogue_set = 0;
    int16_t i_digital_voice_set = 0;
    QString sNotAvailableValue;          // what a rule writes for a value not available: "0" order file, "N/A" Summary
    QString sTNalloc_Digital;            // digital allocated total
    QString sTNalloc_CLASS;              // CLASS allocated total plus its split value
    QString sSLOTalloc_CLASS;            // same figure as sTNalloc_CLASS
    QString sISMalloc_ACDAGENT;          // ACD agents allocated on the upgrade screen
    QString sISMalloc_AST;               // AST allocated on the upgrade screen
    QString sTNalloc_Analog;             // same figure as sSLOTalloc_Analog

    // --- Output in progress (ISM output paths) ---
    QString sCurrentReport;              // "tli" for the order file, "Summary" for the Summary report
    QString sMsgDialogTitle;             // title of the message boxes a script shows (the application title)
    QString rtfTabChar;                  // between a label and its value: TAB (order file) or "\tab " (Summary)
    QString rtfEOL;                      // end of an output line: CR (order file) or "\par" (Summary)

    // --- The loaded system ---
    QString sRegion;                     // sales region in effect
    // The program's ISM objects in their fixed order, item n being gaISMs[n - 1]. Held by
    // reference: the objects belong to the program. A script may Set another collection or Nothing.
    std::shared_ptr<script::Collection> colSystemISMs;
    QString LOGFilename;                 // path of the working copy of the loaded LOG file
    QString Sys_Type;                    // system type of the PBX (small systems hold "34")
    QString sDatabasePass;               // password of the rules database; never readable by a script
    QString sDatabaseName;               // path of the rules database TLScripts61.mdb
    QString sSiteLocation;               // site location in effect (country)
    int16_t i_ACDAgentCalculatedTemp = 0;  // calculated ACD-agent value rounded to a whole number
    QString FBPRelease_Ref;              // FBP release reference of the site as decimal text ("0" to "3")
    double Sys_Release = 0.0;            // release as a number: 25.3 for "25.30"

    // --- Results of the upgrade-route script ---
    bool bProceedWithLD22 = false;       // the load goes on along the LD22 route
    QString s_operationDescription;      // operation of the load (written again by the ISM output paths)
    bool b_GotoFbp = false;              // take the FBP route
    QString s_TargetRelease;             // the target release

    // --- Queries on the LOG file's SLT matrix and on the ISM objects ---
    // Whether the CLASS telephone limit of the LOG file still stands at its default.
    bool CLASSDefaulted();
    // Whether the analogue, digital, ACD-agent and wireless limits still stand at their defaults.
    bool ISMsdefaulted();
    // Whether the AST limit still stands at its default.
    bool ASTDefaulted();
    // The enabled value of one ISM in the SLT matrix of a LOG file, -1 when it has no line there.
    int16_t ism_extractSLTEnabledNC(const QString &vNameOfIsm, const QString &vFilename);
    // The three default tests read their values from the file LOGFilename, each value before any
    // decision, so a file that cannot be read fails the test ("Unable to read SLT Matrix", 286).
    // Whether a wired-for allocation of ACD agents (ISM at position 1 of colSystemISMs) / of AST
    // (position 16) applies; the maximum goes to the argument, which is left alone when the
    // result is false. A collection too short fails with "Subscript out of range".
    bool getMaxACDAgentWiredFor(int32_t &lgMaxACDAgentToAlloc);
    bool getMaxASTWiredFor(int32_t &lgMaxASTToAlloc);
    // How many times a LOG file has been scanned for its SLT matrix since the program started:
    // queries on a file already scanned, and unchanged since, do not scan it again.
    static int SltMatrixScans();

    // --- Helpers of the rule expressions ---
    // A numeric value (number, Boolean, Empty, or a text that is a number) unchanged, so the text
    // "12" stays the text "12"; anything else the text "0".
    static script::Value Str2Int(const script::Value &vString);
    // vOverWrite unless it is blank (made of blanks only, or Empty), then initValue. Null is not blank.
    static script::Value overwrite(const script::Value &initValue, const script::Value &vOverWrite);
    // The smaller of the two, trimmed: the decimal text of sValue2 when it is below the numeric
    // value of sValue1, else sValue1.
    static QString getMinOf(const QString &sValue1, int32_t sValue2);
    // sValue1 as given when sValue2 is below its numeric value, else the decimal text of sValue2.
    static QString getMaxOf(const QString &sValue1, int32_t sValue2);
    // value1 unless it is exactly "N/A".
    static QString getPrefered(const QString &value1, const QString &value2);
    // sValue1 rounded up to the next multiple of sValue2 (both read as numbers and rounded to whole
    // numbers for the test); sValue1 as given when it already is one. Division by zero (11) when
    // sValue2 rounds to 0, overflow (6) outside the 32-bit range.
    static QString getRoundUp(const QString &sValue1, const QString &sValue2);
    // The decimal text of the sum of the numeric values.
    static QString getSum(const QString &sValue1, const QString &sValue2);
    // sTruePart when the numeric value of sCompare is 0 (also for "" and words), else sFalsePart.
    static QString IIFzero(const QString &sCompare, const QString &sTruePart, const QString &sFalsePart);

protected:
    const script::MemberTable *memberTable() const override;
};
