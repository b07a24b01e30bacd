// The two look-ups of table VERSION of the main reference database that keep a generic, a system
// type and a CPU consistent with each other in the ISM values editor: the generic of a system and
// CPU, and the system and CPU of a generic. Values reach the queries only as bound parameters.
#pragma once

#include <QString>

#include <optional>

struct Environment;

namespace analysis {

// The VERSION (as text) of the first row, in stored order, whose SYSTEM or OPTION is the system
// and whose CPU is the cpu (exact comparisons); nullopt when no row matches. Opens the main
// database (env.gsMainDbPath) for the read and closes it on every path; a database failure passes
// to the caller.
std::optional<QString> GenericOfSystem(Environment &env, const QString &system, const QString &cpu);

struct SystemAndCpu {
    QString system;  // SYSTEM, empty for a Null cell
    QString cpu;     // CPU, empty for a Null cell
};

// SYSTEM and CPU of the first row, in stored order, whose VERSION is the generic's number;
// nullopt when no row matches. A generic that is not a whole number (blanks around it allowed)
// fails with type mismatch (13) before the database is opened; a database failure passes to the
// caller, the database closed.
std::optional<SystemAndCpu> SystemCpuOfGeneric(Environment &env, const QString &generic);

}  // namespace analysis
