// A stand-in for the upgrade screen in report tests: records every change of an output control's
// Enabled state, of the mouse pointer and every reload of a report view, and hands out the
// screen values a test sets.
#pragma once

#include "reports/ReportScreen.h"

#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

class RecordingReportScreen : public modReport::ReportScreen {
public:
    void setOutputEnabled(modReport::OutputControl control, bool enabled) override {
        changes.emplace_back(control, enabled);
        enabledState[control] = enabled;
    }
    modReport::ScreenValues screenValues() const override { return values; }
    void setHourglass(bool on) override { hourglass.push_back(on); }
    void reloadSummaryView(const QString &path) override { reloads << path; }
    void reloadDetailedView(const QString &path) override { detailedReloads << path; }

    // The control's state: unset when no writer touched it.
    std::optional<bool> enabled(modReport::OutputControl control) const {
        const auto it = enabledState.find(control);
        return it == enabledState.end() ? std::nullopt : std::optional<bool>(it->second);
    }

    std::vector<std::pair<modReport::OutputControl, bool>> changes;
    std::map<modReport::OutputControl, bool> enabledState;
    modReport::ScreenValues values;
    std::vector<bool> hourglass;  // every change of the mouse pointer, true for the hourglass
    QStringList reloads;          // the files loaded into the summary view
    QStringList detailedReloads;  // the files loaded into the detailed view
};

}  // namespace testsupport
