// The CPU and memory configuration of the loaded PBX (gMemCfg), from the machine type's VERSION
// row and the LD 22 printouts of the working copy:
//
//   ***ISMEXTRACT##CINV***           "34C" types: the CPU inventory
//   CPU       KXPM94   SSC           the engineering code of the CPU card
//   Program Store     48 Mbytes      main memory (MemSize)
//   Primary Flash     16 Mbytes      flash (MemSize2)
//   Flash Boot        ROM 0C         FlashBoot: the last two characters
//
//   MTYP     48M                     other small types and large types with CPU "N/A": the
//                                    memory size and its unit, found from the CFN marker on
//   MCFN     256                     large types, in the CEQU block before its OVLY line: "CP PII"
//   MCFN     8 8 8 8 0 0             the six modules of a "68030"
//   MCFN                             other CPUs: eight modules, flash and total on the next line
//   16 16 16 16 0 0 0 0 8 72
//
// Each size is read from its own line: a second "Program" line replaces the first. What cannot be
// used and does not stop the load becomes a warning in the load's errors; a large system whose
// memory is not available or corrupted is left with CpuKnown false.
#pragma once

#include <QString>

struct Environment;
struct tMemCfg;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// The small-system branch: CPU and part code of the VERSION row (the first two characters of the
// machine type, bound as a number), "Vanta 34 CPU" / "Vanta 34E CPU" for machine type 14 by
// release, then the CPU inventory of a "34C" type (none when it holds no CPU line: sizes 0 and a
// warning) or the MTYP line. Error 239 (comperr::kMemoryConfigSmall) for a missing row or marker
// and every other failure; the database is closed on every path.
void GetMemoryConfigSmall(const analysis::SectionIndex &index, const QString &release, tMemCfg &memCfg,
                          const QString &machineType, const QString &systemType, bool cinvNoCpu, Environment &env,
                          LoadContext &context);

// The large-system branch: the VERSION row, then the MCFN lines of the CEQU block up to its OVLY
// line for a known CPU (none when CEQU is missing: a warning and CpuKnown false), or the MTYP line
// for CPU "N/A" (CpuKnown false without one). Error 237 (comperr::kMemoryConfigLarge).
void GetMemoryConfigLarge(const analysis::SectionIndex &index, tMemCfg &memCfg, const QString &machineType,
                          bool noCequ, Environment &env, LoadContext &context);

}  // namespace modFBPRls
