// Output: favourite folders, the report font, the files just written.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The report and printer font.
struct tPrintFont {
    QString Name;
    bool Bold = false;
    bool Italic = false;
    int16_t Size = 0;
};

struct OutputState {
    // The LOG-data reset: the files just written and the saved-output kind; folders and font stay.
    void resetLogData();

    std::array<QString, 4> gaFavouriteFolders{};  // 0 LOG, 1 order files, 2 summary, 3 detailed
    tPrintFont gPrintFont;
    QString gsTLIFilePath;              // the order file just written
    QByteArray gTLIFileContent;         // its bytes as written: what the upload sends
    QString gsReportSavedPath;          // the report just saved
    int32_t glSavedOutputKind = 0;      // 0 nothing, 1 detailed report, 2 summary report, 4 LD22 file
};
