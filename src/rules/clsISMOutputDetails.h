// clsISMOutputDetails: one row of the ISM output rules (ISM_OUTPUT) as clsISMOutput reads it.
//
// A row holds a script condition that selects it and the script expressions of the values it
// shows: the two lines of the ISM's entry in the Summary report (a label and a value each), the
// line of the order file, and the bare value the ACD and AST allocation uses. A Null text column
// reads as the hyphen literal ("-" with its quotes), so that a missing expression shows a hyphen;
// a Null Comment reads as the empty text, a Null VisibleInSummary as False.
#pragma once

#include <QString>

#include <cstdint>

class clsISMOutputDetails {
public:
    QString Comment;                 // note shown in brackets behind a summary line
    bool bVisibleInSummary = false;  // the row's summary lines are shown in the report
    bool bMultiOutput = false;       // the row has a second summary line (both references set)
    QString ISM_Name;                // the ISM's name as the table stores it
    QString Output_TLI_Text;         // label written before the order-file value
    QString Output_TLI_Ref;          // expression of the order-file value
    QString PlainCalculation;        // expression of the bare reported value (ACD and AST scripts)
    QString Output_Summary_Text2;    // label of summary line 2
    QString Output_Summary_Text1;    // label of summary line 1
    QString Output_Summary_Ref2;     // expression of summary value 2
    QString Output_Summary_Ref1;     // expression of summary value 1, also the reported value
    QString Condition;               // Boolean expression selecting the row
    int16_t Priority = 0;            // not read: the priority shows only in the order of the rows
};
