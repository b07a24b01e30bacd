// The pattern every LOG reader follows, written once:
//
//   void GetSomething(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context) {
//       analysis::Reading(comperr::kGetSomething, [&] {
//           analysis::SectionReader section(index, SectionTag::Tid, comperr::kGetSomething,
//                                           QStringLiteral("get Something"));
//           while (std::optional<QString> line = section.nextLine())
//               ... test *line ...
//           if (unusable)
//               context.addError(QStringLiteral("WARNING: Something not recognized"));
//       });
//   }
//
// A reader takes the load's section index (built once after the preparation), the families it
// fills and the load context (warnings into the load's error list, the cancel, progress). It opens
// the prepared working copy read-only on its section; the file closes when the SectionReader goes
// out of scope, on every path. Every failure leaves the reader as its own component error: its own
// raises keep their text, a run-time failure (a read past the end of the file, a bad number) keeps
// the run time's text, and the silent cancel passes unchanged. Readers touch no widget: questions
// go through the prompter, their texts and answers into gaAnswers.
#pragma once

#include "analysis/logfile/SectionIndex.h"
#include "platform/ErrorText.h"
#include "platform/vb/TextFile.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace analysis {

class SectionReader {
public:
    // Opens the working copy on the tag's section. A missing marker (or one on the file's last
    // line, where nothing follows it) raises ComponentError(code) with the marker, " not found -
    // unable to " and the purpose: "***ISMEXTRACT##TID*** not found - unable to get Site ID".
    SectionReader(const SectionIndex &index, SectionTag tag, int code, const QString &purpose);

    // The next line of the section as read, or nothing at its end: at the end of the file, or at a
    // line that holds "***ISMEXTRACT##" (the next marker or the end marker), which is then kept in
    // endingLine() for readers that still test it.
    std::optional<QString> nextLine();
    const std::optional<QString> &endingLine() const { return ending_; }

    // The file itself, for readers that search past their section's end.
    vb::TextReader &file() { return file_; }

    // Whether a line ends a section.
    static bool EndsSection(QStringView line);

private:
    vb::TextReader file_;
    std::optional<QString> ending_;
    bool done_ = false;
};

// Runs a reader's body: whatever fails in it leaves as ComponentError(code) with the failure's
// description, except the reader's own error and the silent cancel, which pass unchanged.
template <typename Body>
decltype(auto) Reading(int code, Body &&body) {
    return platform::RaisingAs(code, {}, std::forward<Body>(body));
}

// The trailing token of a line: the characters at its end back to, not including, the last blank
// or ":"; empty when the line ends with a blank or ":".
QString TrailingToken(QStringView line);

}  // namespace analysis
