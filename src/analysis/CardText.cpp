// The part code inside a card text.
#include "analysis/CardText.h"

namespace modTools {

QString ExtractPartCode(const QString &cardText, const QString &prefix) {
    const qsizetype length = cardText.size();
    const qsizetype prefixLength = prefix.size();
    if (prefixLength < length - 1 && cardText.startsWith(prefix, Qt::CaseSensitive)) {
        const qsizetype at = cardText.indexOf(QStringLiteral("KX"), prefixLength, Qt::CaseSensitive);
        // 1-based position i of "KX"; at least eight characters from it on (L - i > 6).
        if (at >= 0 && length - (at + 1) > 6)
            return cardText.mid(at);
    }
    return cardText;
}

}  // namespace modTools
