// The load state as JSON: one format for the load-dump tool, the load-state fixtures of the
// reports, the upgrade screen and the order writers.
//
// One object per family ("control", "identity", "sets", ...), each field under its code name
// ("gsSysType", ...). Lists are JSON arrays from index 0, so the placeholder element a reset leaves
// is kept; a two-dimensional array is {"ubound1", "ubound2", "elements"} (null when never
// dimensioned). Dates are ISO text with milliseconds, the zero date included; a null date is null.
// A variant is JSON text, true/false, a number (Int) or null, or {"type", "value"} for any other
// type, the value as text. A missing object (an ISM's placeholder) is null. Handles and
// objects that are not data (the database and workspace handles) and the connection's passwords
// and masked custom field are left out.
#pragma once

#include "state/LoadState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace testsupport {

QJsonObject LoadStateToJson(const LoadState &state);

// Fills the state from a saved object. A missing field keeps the state's value; a missing family
// or a value of the wrong type or range throws std::runtime_error naming the key path
// ("census.gaLoops[2].LoopNo").
void LoadStateFromJson(const QJsonObject &json, LoadState &state);

// The state as indented JSON text, keys in a stable (sorted) order, ending with a newline.
QByteArray SaveLoadStateJson(const LoadState &state);

// Reads a file SaveLoadStateJsonFile wrote into the state; std::runtime_error naming the file when
// it cannot be read or parsed.
void LoadLoadStateJsonFile(const QString &path, LoadState &state);
// Writes the state's JSON text to the file (replaced only once it is complete); std::runtime_error
// naming the file on failure.
void SaveLoadStateJsonFile(const QString &path, const LoadState &state);

}  // namespace testsupport
