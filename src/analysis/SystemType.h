// What kind of PBX the loaded LOG describes: the system type name and CPU text of the machine
// type's VERSION row, the flags that follow from the installed packages (DSN software, SUPP,
// caller name, package 365), the region and site corrections that follow from those, the type
// names the table leaves open, the loop table size, the daughter board of the "34C" types and the
// CPU card of the small systems.
//
// IdentifySystemType runs three times in a load: the load command on the raw file (the only call
// that may ask the DSN question, with its own type variables and the 298/299 test switched off by
// the type "N/A"), then the FBP driver on the working copy, or the LD22 driver on the raw file.
// GetMaxLoops runs on both FBP branches; GetDaughterBoard and CheckCPUCode on the small-system
// branch, once the memory configuration is known.
#pragma once

#include "state/Identity.h"

#include <QString>

#include <functional>
#include <vector>

struct LoadState;
struct tSmallSlot;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// The help context of the 298/299 questions' topic.
inline constexpr int kPackages298299HelpContext = 95;

// Which form of the LOG the identification scans for the package list.
enum class LogForm {
    WorkingCopy,  // the marked working copy: the PKG section, up to the next marker
    Raw,          // a raw file: from the first line holding "PKG" or "BASIC" (full LOGs), up to a line holding "REQ"
};

// What one identification fills: the load command passes its own variables, the drivers the load's.
struct SystemTypeFindings {
    QString &sysType;    // the VERSION row's SYSTEM, completed by release, packages or answers
    QString &cpu;        // the VERSION row's CPU
    bool &pkg365;        // package 365 on an "89" type; only ever set
    QString &cpType;     // 298/299 outcome: "D" both present, "A" both missing; "N/A" skips the test
    QString &cpPackage;  // the package to take off the list ("D") or that the system should have ("A")
};

// Identifies the system of the generic from the file at path. Reads and writes the load's
// identity flags gbDSN, gbSUPP, gbCallerName (set, never cleared), its region, site location and
// FBP release reference (moved to "NA" when SUPP is missing in "CALA", or on DSN software outside
// "Canada" and "US", where the TNS limit of the file's SLT matrix tells the two apart), and
// control.glLogFileKind for a raw file. The DSN question (askDsn) and the 298/299 questions (help
// kPackages298299HelpContext) go through the prompter. Every failure is error 212
// (comperr::kSystemType): no VERSION row, no package list, the file or the database. The package
// list is read from the bytes of the load's section index when one is passed (the working copy).
void IdentifySystemType(const QString &generic, SystemTypeFindings found, const QString &release, LogForm form,
                        bool askDsn, const QString &path, LoadState &state, const analysis::SectionIndex *index = nullptr);
// The drivers' call: the load's generic, release and identity, no question.
void IdentifySystemType(LoadState &state, LogForm form, const QString &path, const analysis::SectionIndex *index = nullptr);

// Shows the single-choice window with the question state.control.glUserChoiceMode and leaves the
// answer in state.control.giUserChoice: 0 the first line, 1 the second, anything else none. The
// application passes the window's (FrmUserChoice::Ask); tests answer through the prompter.
using ShowUserChoice = std::function<void(LoadState &)>;

// census.giMaxLoops from VERSION.MAXLOOPS of the generic ("X" keeps it), and for generics 11, 12
// and 13 the type the user picks (gsSysType and gsSysTypeText); generic 11 with 16 loops is
// "Vanta 56" without a question. Error 228 (comperr::kMaxLoops): no VERSION row, no choice made.
void GetMaxLoops(LoadState &state, int16_t generic, const ShowUserChoice &showChoice);

// The daughter board of a "34C" type by release and memory, "N/A" for other types. Memory it
// cannot place is a warning when the card inventory had no CPU line (the board left as it was),
// else error 240 (comperr::kDaughterBoard).
void GetDaughterBoard(const tMemCfg &memCfg, QString &daughterBoard, const QString &release, const QString &sysType,
                      bool cinvNoCpu, LoadContext &context);

// The CPU card of a small system whose CPU the memory readers left "N/A": "MSC" on the mini
// chassis for KXPM50, "SSC" for KXPM94 (the mini chassis when slot 4 holds a KXPM72 card). Any
// other code is error 241 (comperr::kCpuCode).
void CheckCPUCode(tMemCfg &memCfg, bool &miniSystem, const std::vector<tSmallSlot> &smallSlots);

}  // namespace modFBPRls
