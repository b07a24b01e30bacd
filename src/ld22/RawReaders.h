// Single facts read from files without section markers: the raw capture of LD 22 printouts (a
// short LOG file), the terminal's pre-extraction captures, an LD22 file, or a LOG working copy
// before it is cleaned. They find their lines by words and positions, from the top of the file:
//
//   VERSION   2111        ReadSystemVersion: machine type 21, suffix 11
//   RELEASE   25          ReadSoftwareRelease: 25 (mode 0), 25.40 (other modes)
//   ISSUE     40 +
//   SYS ID: 4711          ReadSiteIdRaw
//   TYPE PKG 370          IsPackageUnrestricted("370", "MSMN")
//   PACKAGE 370
//   MSMN   370
//
// A search that reads lines until one matches finds that line also when it is the last one of the
// file. Each reader opens the file itself, read-only, and closes it on every path; every failure
// leaves as the reader's own component error, its own raises with their texts and a run-time
// failure (a file that cannot be opened, a line too short) with the run time's text.
//
// Also here SetSystemType2, the type text of the systems whose generic suffix is 21, from the
// table VERSION of the main reference database.
#pragma once

#include <QString>

struct Environment;

namespace ModNonFBP {

// The release, or the release and issue, of the first line holding "RELEASE " (capitals and the
// blank, as written) and the first line after it whose upper-cased text holds "ISSUE". Error 258
// (comperr::kSoftwareRelease).
//  - The release is the rest of the RELEASE line, trimmed; with the generic suffix "21" a release
//    below 6 is renumbered by 23 (2 becomes 25).
//  - Mode 0: the release alone, as written (an LD22 file gives its "22.46"); without a RELEASE line
//    "S\W Release not found".
//  - Other modes: "RR.II" or "RR.IIx". The issue is the run of digits after "ISSUE" ("+" removed,
//    blanks skipped), with a capital letter that follows it after blanks and ends the line or is
//    followed by a blank ("ISSUE 40 C" gives 40C). Without a RELEASE line the ISSUE line carries
//    both, "ISSUE 25.40"; without a "." there "S\W Release not found". No ISSUE line: "S\W Issue
//    not found". A one-digit issue gets its leading 0 (25.4C becomes 25.04C); a result of any other
//    form: "ERROR: S\W Release format not recognized".
// The release argument is emptied first and holds the result only when the reading succeeds.
void ReadSoftwareRelease(const QString &path, QString &release, int mode, const QString &genericSuffix = QString());

// The generic of the first line whose upper-cased text holds "VERSION": the trimmed line without
// its first seven characters and the blanks after them. The machine type is the generic without
// its last two characters, the suffix its last two. Error 262 (comperr::kSystemVersion): no such
// line, "System VERSION not found"; an empty or non-numeric machine type, "Generic Number not
// recognized" (the two out-arguments then hold what was read); a generic of one character, the run
// time's "Invalid procedure call or argument" (the out-arguments unchanged).
void ReadSystemVersion(const QString &path, QString &machineType, QString &suffix);

// The site id, read while the site id passed in is empty (the caller passes it empty). Error 261
// (comperr::kSiteIdRaw).
//  - System type holding "34" (small systems): each line, upper-cased for the word tests, by the
//    first rule that applies:
//      "ID" and one of "SECURITY", "SITE", "SYS": the text after the first "ID" and the one
//        character after it, trimmed; from it the part after its first blank, if any;
//      "ID" and "CART": the text after the line's last ":", trimmed (none without a ":");
//      "SITE" and not "Location" (as written: the capture header's site line): the text after
//        "SITE" and the one character after it, trimmed;
//      "LOADED" beginning in columns 1 to 5: the trailing token of the trimmed line, unchecked.
//    A rule that gives an empty site id lets the reading go on; the others are checked. Reaching
//    the end of the file with an empty site id is "Site ID not found" (the site id stays empty).
//  - Other types: the first trimmed line with "LOADED", "DISK/TAPE" or "SITE" beginning in columns
//    1 to 4, or "SYS" there and "ID" anywhere, gives its trailing token. Empty (no such line, or
//    nothing after its last blank or ":") is "Incorrect Site ID Format" with the site id "N/A".
//  - The check: letters A to Z in either case and digits only; otherwise "Incorrect Site ID
//    Format", with the site id "N/A".
void ReadSiteIdRaw(const QString &path, const QString &systemType, QString &siteId);

// The terminal's answer to a package query (pre-extraction 2): after the first line whose
// upper-cased text holds "PKG " and the trimmed number, and the line after it, true when a line
// holds the number and the mnemonic and not "IS RESTRICTED"; false when a line holds "IS
// RESTRICTED" first, or no line answers. Error 288 (comperr::kPackageUnrestricted): no query line,
// "Command for Feature <number> (<mnemonic>) can not be found".
bool IsPackageUnrestricted(const QString &path, const QString &number, const QString &mnemonic);

// The type text of the loaded system. The system type unchanged, without reading anything, when
// the release major is below 26 or the generic suffix is not "21". Otherwise, from the row of the
// table VERSION whose number equals the machine type (taken as a number, always a bound value),
// column SW3 for release 26 and SW4 for release 27: the system type, " / " and that value, or the
// system type alone when the value is Null. Error 301 (comperr::kSystemType2): no row, "No
// information found in the database for VERSION = <machine type>", a carriage return and "The
// current system type may not be supported by Trelvane"; a later release, which the table has no
// column for, the same with "release <release major>" in place of the VERSION; every database
// failure with the engine's text. Opens the main reference database through the environment's
// shared pair and closes it on every path.
void SetSystemType2(Environment &env, const QString &machineType, QString &typeText, const QString &systemType,
                    const QString &genericSuffix, const QString &releaseMajor);

// True for the line of a raw capture that ends the printout before it: the next prompt. "REQ"
// begins the overlay's next request (REQ  PRT, REQ  ****), ">" the next overlay load (>LD 20) or
// the bare prompt, "." a prompt of LD 2 and LD 32 (.****, .IDC 4); an overlay load echoed without
// its ">" (LD 20) too. Rows of a later printout may look like the printout's own rows.
bool EndsPrintout(const QString &line);

}  // namespace ModNonFBP
