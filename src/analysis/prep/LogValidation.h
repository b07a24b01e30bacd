// The two checks of a prepared LOG file (cleaned and commented) that the FBP route runs before it
// reads anything from it:
//
//   ValidateLogFile    every marker section the readers rely on is present and holds its key
//                      words; a hard miss stops the load (error 202, "Validation: ..."), a soft
//                      miss sets a validation flag and lets the load go on
//   CheckLogChecksums  the figures of the SLT matrix (TOTAL = LEFT + USED) and of the first CNT
//                      row (TOTAL = the sum of its columns) add up; a mismatch is a warning
//
// A section is the run of lines after its marker line up to the next line holding
// "***ISMEXTRACT"; the key words of a section must stand in the listed order. Both checks open
// the sections from the load's section index (built once, or here from the path), so both are
// linear in the file's size. Neither writes to the file.
#pragma once

#include <QString>

class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modLOGManip {

// The soft misses of the validation: load findings that later readers read. The validation only
// ever sets them; the load driver ORs them into the load state, whose reset clears them.
struct ValidationFlags {
    bool cinvNoCpu = false;  // CINV section without a CPU line
    bool noCequ = false;     // CEQU section missing
    bool noLd97 = false;     // an LD 97 section (SUP or XPE) missing
    bool noXpe = false;      // XPE section missing
    bool noSup = false;      // SUP section missing
};

// Validates the prepared LOG file at the path. systemType is the system type name: one holding
// "34" is a small system (CINV and IDC3 are checked, SUP, XPE, IDCS and PERS are not), one
// holding "34" but not "34E" also needs an auxiliary ID. machineType is the generic without its
// last two digits (not used); genericSuffix its last two digits ("08": the ISS section needs no
// RELEASE line). mped is the commenting's finding (the CEQU section then needs MTYP or MCFN
// instead of OVLY).
//
// Soft misses, which only ever set flags to true and add warnings to the context's error list:
//   CEQU section with at most 2000 bytes after its marker line to the end of the file:
//     noCequ, "WARNING: ***ISMEXTRACT##CEQU*** section not found"
//   CINV section without a CPU line: cinvNoCpu, no warning
//   SUP or XPE section with at most 400 bytes after its marker line: noLd97 and noSup or
//     noXpe, "WARNING: ***ISMEXTRACT##SUP** section not found (LD97)" (XPE alike)
// The flags are set as the misses are found, so those found before a raised error stay, as do the
// warnings. The cancel is checked before each section: a requested cancel ends the validation
// with the silent ComponentError 1. A hard miss, or a file that cannot be read, is ComponentError
// 202 with its text.
void ValidateLogFile(const QString &path, const QString &systemType, const QString &machineType,
                     const QString &genericSuffix, bool mped, LoadContext &context, ValidationFlags &flags);
// The same on the load's section index of the prepared file.
void ValidateLogFile(const analysis::SectionIndex &index, const QString &systemType, const QString &machineType,
                     const QString &genericSuffix, bool mped, LoadContext &context, ValidationFlags &flags);

// Tests the checksums of the SLT matrix and of the CNT matrix of the prepared LOG file at the path.
// A row whose figures do not add up adds "WARNING: Invalid Checksum : <name> Checksum" (the MUS
// CON row excepted) or "WARNING: Invalid Checksum : CNT Checksum" to the context's error list.
// A missing SLT or CNT marker is ComponentError 205 "***ISMEXTRACT##SLT*** not found - unable to
// validate checksum" (CNT alike); a row too short for its figures or any other failure is
// ComponentError 205 with the failure's description. Warnings added before it stay.
void CheckLogChecksums(const QString &path, LoadContext &context);
// The same on the load's section index of the prepared file.
void CheckLogChecksums(const analysis::SectionIndex &index, LoadContext &context);

}  // namespace modLOGManip
