// Texts of the cards in the hardware printouts.
#pragma once

#include <QString>

namespace modTools {

// The part code "KX..." inside a card text that starts with prefix: the text from the first "KX"
// after the prefix to the end, when that is at least eight characters; otherwise the card text
// unchanged ("XDLC  KX8P46AA" with "XDLC" gives "KX8P46AA").
QString ExtractPartCode(const QString &cardText, const QString &prefix);

}  // namespace modTools
