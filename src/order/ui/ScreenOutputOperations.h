// The upgrade screen's three output operations over the real screen: its boxes, panels, feature
// dialog and report views feed the output checks (modReport::OrderOutputs), the folder browser
// opens over it, the user's details are asked for by clsUser, and the views print through the
// report printing path (the report font, the longest line of the temporary report file, margins
// of 1000 twips).
//
//   order::ScreenOutputOperations outputs(screen, state);
//   outputs.save_QuandelReport(screen.mb_IsSiteIdConfirmed, screen.mb_IsLostFeaturesAccepted);
#pragma once

#include "order/OutputChecks.h"
#include "order/OutputOperations.h"

class frmRlsFBP;
struct LoadState;

namespace order {

class ScreenOutputOperations : public OutputOperations, private modReport::OutputScreen {
public:
    ScreenOutputOperations(frmRlsFBP &screen, LoadState &state);
    ~ScreenOutputOperations() override;

    void save_QuandelReport(bool &siteIdConfirmed, bool &lostFeaturesAccepted) override;
    void save_Report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) override;
    void print_report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) override;

private:
    modReport::ReportScreen &reportScreen() override;
    std::vector<modReport::WiredForBox> textBoxes() const override;
    void siteIdentityChanged(const QString &identifier) override;
    QString lostFeaturesText() const override;
    bool optionalSelectActive() const override;
    bool featurePickOpen() const override;
    bool featurePickCompleted() const override;
    void activateFeaturePick() override;
    void showFeaturePick() override;
    const SwFeatureCollection &optionalFeatures() const override;
    void setScreenEnabled(bool enabled) override;
    QString browseFolder(const QString &title, const QString &startFolder) override;
    bool updateUserDetails(UserDetails &details) override;
    bool printView(int index, const platform::PrinterSetup &setup) override;
    script::Host &scriptHost() override;

    // The operations, made for each call with the prompter in use then.
    modReport::OrderOutputs outputs();

    frmRlsFBP &screen_;
    LoadState &state_;
};

}  // namespace order
