// A prompter for tests, benchmarks and fuzz targets that nobody answers. It is in place for its
// lifetime (the one before it comes back after it); a subclass gives the answer to a message box,
// and every other question (input, files, folder, printer, font, choice) is cancelled unless the
// subclass answers it too. Header only, so that tools which do not link the test support can use it.
#pragma once

#include "platform/Prompter.h"

#include <optional>

namespace testsupport {

class SilentPrompter : public platform::Prompter {
public:
    SilentPrompter() : previous_(platform::Prompter::install(this)) {}
    ~SilentPrompter() override { platform::Prompter::install(previous_); }
    SilentPrompter(const SilentPrompter &) = delete;
    SilentPrompter &operator=(const SilentPrompter &) = delete;

    using platform::Prompter::message;
    std::optional<QString> input(const platform::InputRequest &) override { return std::nullopt; }
    QString openFile(const platform::FileRequest &) override { return {}; }
    QString saveFile(const platform::FileRequest &) override { return {}; }
    QString folder(const platform::FolderRequest &) override { return {}; }
    bool printer(platform::PrinterSetup &) override { return false; }
    std::optional<platform::FontChoice> font(const platform::FontRequest &) override { return std::nullopt; }
    int choose(const platform::ChoiceRequest &) override { return -1; }

private:
    platform::Prompter *previous_;
};

}  // namespace testsupport
