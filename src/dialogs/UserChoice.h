// The questions of the single-choice window (FrmUserChoice), by the mode its caller sets in
// state.control.glUserChoiceMode, and the same question asked without the window, in the
// prompter's list (the load and the LD22 save without a main window: tests and bin/loaddump).
//
//   mode 0  "System Type"  VANTA 56 / VANTA 67   the LD22 save
//   mode 1  "Media Type"   Floppy Disk / CD ROM   the LD22 save
//   mode 2  "System Type"  VANTA 67 / ZT-4 NT     the loop count of generic 11
//   mode 3  "System Type"  VANTA 78 / ZT-4 XT     the loop count of generic 12
//   mode 4  "System Type"  VANTA 56 / ZT-4 RT     the loop count of generic 13
#pragma once

#include <QString>

#include <cstdint>

namespace dialogs {

struct UserChoiceQuestion {
    QString caption;
    QString header;
    QString line0;
    QString line1;
};

// The caption, header and two lines of a mode; empty texts for an unknown mode.
UserChoiceQuestion UserChoiceQuestionOf(int32_t mode);

// The question of the mode in the prompter's list, nothing chosen beforehand: 0 the first line,
// 1 the second, -1 when none was chosen.
int16_t AskUserChoiceByPrompter(int32_t mode);

}  // namespace dialogs
