// The load's errors and warnings, the errors file, and the text of the message box about to be shown.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct LoadErrors {
    // The LOG-data reset: a new empty error list, flags cleared, the errors file to derive anew.
    void resetLogData();

    // Error and warning texts of the load, each starting "ERROR" or "WARNING". Absent until the
    // first load creates it; a new empty list at each LOG-data reset.
    std::optional<QStringList> gcolLoadErrors;
    bool gbErrorsCritical = false;
    bool gbErrorsWarning = false;
    QString gsErrFileName;              // errors file of the current load (empty: derive it)
    QString gsMsgText;                  // text of the message box about to be shown
};
