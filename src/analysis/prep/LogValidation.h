// The two checks of a prepared LOG file (cleaned and commented) that the FBP route runs before it
// reads anything from it:
//
//   ValidateLogFile    every marker section the readers rely on is present and holds its key
//                      words; a hard miss stops the load (error 202, "Validation: ..."), a soft
//                      miss sets a validation flag of the load state and lets the load go on
//   CheckLogChecksums  the figures of the SLT matrix (TOTAL = LEFT + USED) and of the first CNT
//                      row (TOTAL = the sum of its columns) add up; a mismatch is a warning
//
// A section is the run of lines after its marker line up to the next line holding
// "***ISMEXTRACT"; the key words of a section must stand in the listed order. Each check finds
// the markers it needs in one pass from the top and then reads only the sections themselves, so
// both are linear in the file's size. Neither writes to the file.
#pragma once

#include <QString>

struct LoadState;

namespace modLOGManip {

// Validates the prepared LOG file at the path. systemType is the system type name: one holding
// "34" is a small system (CINV and IDC3 are checked, SUP, XPE, IDCS and PERS are not), one
// holding "34" but not "34E" also needs an auxiliary ID. machineType is the generic without its
// last two digits (not used); genericSuffix its last two digits ("08": the ISS section needs no
// RELEASE line). Reads state.census.gbMped (the CEQU section then needs MTYP or MCFN instead of OVLY).
//
// Soft misses, which only ever set flags to true and append to state.errors.gcolLoadErrors:
//   CEQU section with at most 2000 bytes after its marker line to the end of the file:
//     gbNoCequ, "WARNING: ***ISMEXTRACT##CEQU*** section not found"
//   CINV section without a CPU line: gbCinvNoCpu, no warning
//   SUP or XPE section with at most 400 bytes after its marker line: gbNoLd97 and gbNoSup or
//     gbNoXpe, "WARNING: ***ISMEXTRACT##SUP** section not found (LD97)" (XPE alike)
// A hard miss, or a file that cannot be read, is ComponentError 202 with its text; flags set and
// warnings appended before it stay.
void ValidateLogFile(const QString &path, const QString &systemType, const QString &machineType,
                     LoadState &state, const QString &genericSuffix);

// Tests the checksums of the SLT matrix and of the CNT matrix of the prepared LOG file at the path.
// A row whose figures do not add up appends "WARNING: Invalid Checksum : <name> Checksum" (the
// MUS CON row excepted) or "WARNING: Invalid Checksum : CNT Checksum" to state.errors.gcolLoadErrors.
// A missing SLT or CNT marker is ComponentError 205 "***ISMEXTRACT##SLT*** not found - unable to
// validate checksum" (CNT alike); a row too short for its figures or any other failure is
// ComponentError 205 with the failure's description. Warnings appended before it stay.
void CheckLogChecksums(const QString &path, LoadState &state);

}  // namespace modLOGManip
