// clsISMOutputCalculDetails: one row of the ISM output rules (ISM_OUTPUT) as the reduced worker
// clsISMOutputCalcul reads it: the condition and the three value expressions, no labels, comment,
// visibility or plain calculation. A Null column reads as the hyphen literal ("-" with its quotes).
#pragma once

#include <QString>

#include <cstdint>

class clsISMOutputCalculDetails {
public:
    bool bMultiOutput = false;    // the row has a second summary value (both references set)
    QString ISM_Name;             // the ISM's name as the table stores it
    QString Output_TLI_Ref;       // expression of the order-file value
    QString Output_Summary_Ref2;  // expression of summary value 2
    QString Output_Summary_Ref1;  // expression of summary value 1
    QString Condition;            // Boolean expression selecting the row
    int16_t Priority = 0;         // not read: the priority shows only in the order of the rows
};
