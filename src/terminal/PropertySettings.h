// The terminal's serial-port and modem settings in the settings section "Properties": loading
// them with their defaults and recovery, and saving them.
//
// A port key whose text cannot be converted to its type (letters in "CommPort", a number out of
// range) is reported once; then all seven port keys are deleted, so the failing key and every
// later one take their defaults while the keys read before keep their values. A modem key read
// as a number ("Guard_time") that does not convert takes its default with the same warning and
// is deleted, so it is read once and never again in a loop.
#pragma once

#include "state/Terminal.h"

namespace terminalsettings {

// The texts of the warning.
QString RetrieveWarningText();

// The defaults of the settings.
tPortSettings DefaultPortSettings();
tModemSettings DefaultModemSettings();

// Reads the seven port keys and the six modem keys into the two records (Algorithms of
// LoadPropertySettings); warnings through the prompter, titled with the given title.
void LoadPortSettings(tPortSettings &port, const QString &title);
void LoadModemSettings(tModemSettings &modem, const QString &title);
// Writes the seven port keys, as text.
void SavePortSettings(const tPortSettings &port);
// Writes the six modem keys, as text.
void SaveModemSettings(const tModemSettings &modem);
// The modem keys as stored, with the given defaults for keys never saved (a guard time that does
// not convert gives the default).
tModemSettings StoredModemSettings(const tModemSettings &defaults);

}  // namespace terminalsettings
