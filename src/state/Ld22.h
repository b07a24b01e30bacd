// The LD22 route for older releases: the LD22 file and the twelve SLT texts.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

struct Ld22State {
    // The LOG-data reset: the LD22 file path and the four "found" flags; the totals stay.
    void resetLogData();
    // The LD22 reset: the data half of clearing the LD22 screen (the twelve SLT texts become "0").
    void resetLd22Data();

    QString gsLD22FilePath;             // LD22 file last saved or loaded
    QString gsMusConTotal;              // the twelve SLT texts ("0" after the LD22 reset)
    QString gsMusConLeft;
    QString gsMusConUsed;
    QString gsRanConTotal;
    QString gsRanConLeft;
    QString gsRanConUsed;
    QString gsTnsLeft;
    QString gsTnsUsed;
    QString gsTnsTotal;
    QString gsAgntTotal;
    QString gsAgntUsed;
    QString gsAgntLeft;
    bool gbRanConFound = false;
    bool gbAgntFound = false;
    bool gbTnsFound = false;
    bool gbMusConFound = false;
    int32_t glFeatureSum = 0;           // sum of the feature numbers of the LD22 file
    int16_t giMaxFeatureNo = 0;         // highest package number of the loaded release
    bool gbLD22Saved = false;
    QStringList gaFeatureMne;           // package mnemonic by number, 0 to giMaxFeatureNo
};
