// The LOG-based order file writer: the plain order file of a loaded system, as the upgrade
// screen's Generate command writes it before finishing it.
//
//   createQuandelReport   version and type lines, then the two sections below, then the file
//   build_TLI_HEADER      the HEADER section: identity lines, one line per ISM position 1..26
//                         from the ISM's "ScriptTLI_" procedure (rules database), then TN, remote
//                         sites, wired-for figures, Upgrade Quantity, service levels, features
//   build_TLI_LAYOUT      a small system's LAYOUT section (power, CPU and slot lines per cabinet,
//                         wired-for placeholders on free slots), or four empty hardware sections
//
// The screen's allocation panels and boxes, lbEquivFound and lstService are read through the
// ReportScreen interface as they stand when the file is written.
#pragma once

#include "order/OrderFile.h"

#include <QString>

struct LoadState;
class SwFeatureCollection;
namespace platform {
class Prompter;
}
namespace script {
class Host;
}

namespace modReport {

class ReportScreen;

// What the order-file writer works with besides the target path.
struct OrderContext {
    LoadState &state;
    platform::Prompter &prompter;
    ReportScreen &screen;
    // The optional features of the screen's feature dialog (colOptionalDetected), in order.
    const SwFeatureCollection &optionalFeatures;
    order::UserDetails user;
    // The main window's script host, in which the ISM procedures run.
    script::Host &host;
};

// Writes the plain LOG-based order file at path (replaced only once all of it is written);
// True when written. Every failure raises kOrderFile with the source "createQuandelReport" and
// the failing error's signed number, ": " and its text ("-2147219497: Error in build_TLI_HEADER").
bool createQuandelReport(const QString &path, OrderContext &context);
// The same file's text, in memory; raises the same way.
QByteArray QuandelReportText(OrderContext &context);

// The HEADER section. False on any failure, with no message: an ISM without order-file rules, a
// procedure that cannot be written or fails. An ISM procedure in which no rule applies is no
// failure: the user is told and the header goes on.
bool build_TLI_HEADER(order::TextStream &ts, const QString &operation, OrderContext &context);

// The hardware sections. False on any failure. The operation is not used.
bool build_TLI_LAYOUT(order::TextStream &ts, const QString &operation, OrderContext &context);

}  // namespace modReport
