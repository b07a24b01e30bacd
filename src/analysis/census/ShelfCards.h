// The cards of the IPE shelves of a large system: the LD 32 card listing per controller.
//
//   .IDCS 01
//   CARD 00  => KXDG16AA
//   CARD 02  =>
//   CARD 04  => XDLC KXDG16AA
//   .IDCS 02
//   ...
#pragma once

struct LoadState;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// Fills the card slots of every usable module of state.census.gaIPEModules (error 233,
// comperr::kShelfCards); with gbNoSup or gbNoXpe nothing is read or asked:
//  - An "IDCS" line opens the shelf of its controller; an unusable controller's lines are passed
//    over. A "CARD" line gives the slot (the first digits after CARD) and the card text after
//    "=>"; nothing after it is a blank slot ("BLANK"), remembered for the Tal Vox questions.
//  - The card code is the text's first eight characters after the part-code clean-up (LC, XDLC,
//    XMLC, XLMC, XFALC, XDSG, XDTR, MWLC, MVLS, "XUT "), "***UUU" meaning a Tal Vox server; the
//    lookup key is the same with characters other than letters, digits, "-" and blanks blanked.
//    UNUSED_PORT_CARDS gives the port capacity, IPE_CARDS the name and width (a KX4522 other
//    than KX4522AA is not looked up).
//  - Questions, through the prompter and into gaAnswers: a Tal Vox in a blank slot followed by a
//    gap (not slot 7) or ending its shelf (only with an ELAN link on release 24 or later, and
//    never again after one Yes); the KXRB57BA notice (a KXRB47BA is put in its place); whether a
//    KXUY82 is a QVRAN platform (No: a KXRB47BA).
//  - The remembered blank slot is forgotten when a new shelf begins, so a blank slot of one shelf
//    is never asked about under the next shelf's number.
//  - A dual-width card covers the next slot when it is free or holds the same card, else an
//    error line goes to the load's errors; a width of 2 in slot 15 becomes 1.
//  - A controller beyond the module table, a slot of 16 or more, and a card line without "=>"
//    fail with a text naming the line.
void GetShelfCards(const analysis::SectionIndex &index, LoadState &state, LoadContext &context);

}  // namespace modFBPRls
