// The set counts of the loaded system: the LD 81 CNT printout of the prepared working copy, a
// matrix of telephone counts per feature row and set-type column for every customer, turned into
// the set-count table gaSetCounts and the telephone totals the ISM calculation needs.
//
//   ***ISMEXTRACT##CNT***
//   REQ  CNT
//   FEAT CUST                   TOTAL   ZT4   500  2500  8400  5270  7400  6500   DCS  ISET
//   ACD      0              CNT     4     0     0     0     4     0     0     0     0     0
//   SETS     0              CNT    60     0    20    10    20     6     4     0     0     0
//   ...                                  (fourteen rows per customer)
//   NACT
//
// The FBP load tests the matrix (CheckCNTMatrix, while it prepares the working copy), then counts
// the customers (GetCNTFormat), reads the counts summed over the customers (GetSetCounts), stops
// for a multi-customer system whose wireless figures cannot be worked out
// (CheckMultipleCustomers) and derives the totals (ComputeSetTotals). The voice-mail ports and
// CLASS-sets questions change single counts and run ComputeSetTotals again without its warning.
#pragma once

#include "state/SetsIsm.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

struct LoadState;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// ORDER SETROWS: the fourteen row keys of gaSetCounts, by index.
inline constexpr std::array<QStringView, 14> kSetCountRows = {u"ACD",  u"SETS", u"DTA",  u"VCE",  u"AGTA",
                                                               u"WRLS", u"VMA",  u"MMA",  u"FLXA", u"DCFW",
                                                               u"CNUA", u"CNUS", u"CNAA", u"VSIT"};
// ORDER SETCOLUMNS: the column label that fills each position of Counts (compared exactly).
inline constexpr std::array<QStringView, 10> kSetCountColumns = {u"ZT4",  u"500",  u"2500", u"8400", u"5270",
                                                                 u"7400", u"6500", u"DCS",  u"ISET", u"TOTAL"};

// Tests that no line of the matrix is cut short: from the "FEAT"/"CUST" header to the "NACT" line,
// every line must be at least the longest of the header and the four lines after it, less 3.
// Error 204 (comperr::kCheckCntMatrix): "CNT matrix (LD 81) is corrupted - Unable to read sets
// configuration", or no marker ("***ISMEXTRACT##CNT*** not found - unable repair CNT Matrix").
// Changes nothing.
void CheckCNTMatrix(const analysis::SectionIndex &index);

// The number of distinct customers of the matrix's row lines (the number in columns 6 to 15; a
// row shorter than the header less 5 is joined with the next line, a row wrapped onto two) up to
// the "NACT" line, and setCounts emptied to fourteen records. Error 216 (comperr::kCntFormat): no
// marker, or a matrix without a single customer row (a load would otherwise go on with every
// count 0).
void GetCNTFormat(const analysis::SectionIndex &index, int16_t &customers, std::vector<tSetCount> &setCounts);

// Fills setCounts: the counts of each feature row summed over the customers' blocks of row lines,
// by column label (other labels ignored; no such column: "0"), the VCE row worked out as SETS
// less DTA when its TOTAL is 0. A row key matching no row, or a row without a count after "CNT",
// ends its customer's block. The sums are Integer, each taken to the nearest whole number (a half
// to the even neighbour: a count 1.5 is 2); a row line that ends before the last column gives the
// columns it lacks nothing. Reading a "CNAA" row sets cnaaFound.
// Error 217 (comperr::kSetCounts): no marker, no header line, a read past the file's end, a sum
// beyond 32767 ("Overflow").
void GetSetCounts(const analysis::SectionIndex &index, int customers, std::vector<tSetCount> &setCounts,
                  bool &cnaaFound);

// Error 290 (comperr::kMultipleCustomers) on releases from 25 up to below 25.4 when more than one
// customer has counts in the DCS column of rows ACD to CNAA: the wireless ISMs cannot be worked
// out. Otherwise nothing.
void CheckMultipleCustomers(const std::vector<tSetCount> &setCounts, int customers, const QString &releaseIssue);

// The twelve telephone totals of state.sets from state.sets.gaSetCounts. With showWarning, on
// releases 25.30 and 25.15 of an "Upgrade to" operation with IP sets, the IP-set patch box and
// its warning. Error 218 (comperr::kSetTotals): a total beyond the 32-bit range, a table without
// its fourteen rows.
void ComputeSetTotals(LoadState &state, bool showWarning, LoadContext &context);

}  // namespace modFBPRls
