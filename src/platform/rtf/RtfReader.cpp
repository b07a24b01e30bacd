// A reader of the RTF subset the reports use: a tokenizer over the bytes, a stack of group states
// (character and paragraph properties, destination, \uc count), and a paragraph buffer that is
// written into the document at every \par.
//
// RTF grammar as read here:
//   file    -> '{' '\rtf' N  items '}'
//   item    -> group | control-word | control-symbol | text byte
//   group   -> '{' items '}'            (properties set inside are undone at its end)
//   control -> '\' letters [-]digits? [' ']   |   '\' one non-letter
// CR and LF bytes between tokens carry no meaning; a TAB byte is a tab.
#include "platform/rtf/RtfReader.h"

#include "platform/rtf/Metafile.h"

#include "platform/Errors.h"
#include "platform/vb/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <vector>

namespace rtf {

double DocumentDpi() {
    // The same resolution QFont uses for point sizes when no paint device is given.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

double TwipsToPixels(double twips) { return twips * DocumentDpi() / kTwipsPerInch; }

namespace {

// Limits that keep a hostile or broken file from costing unbounded time or memory.
constexpr int kMaxDepth = 500;                         // deeper groups are skipped whole
constexpr int kMaxTabStops = 64;                       // per paragraph
constexpr int kMaxTabTwips = 22 * kTwipsPerInch;       // tab stops beyond 22 inches are ignored
constexpr int kMinHalfPoints = 2;                      // \fs range kept: 1 to 500 points
constexpr int kMaxHalfPoints = 1000;
constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;
constexpr double kMaxPicturePixels = 4000;                 // shown width or height
constexpr int kMaxPlaceholderPixels = 256;
constexpr qint64 kMaxDecodedPixels = 64 * 1024 * 1024;     // pictures decoded per document

enum class Dest { Text, FontTable, Picture, Skip };

struct CharState {
    int font = -1;          // font number; -1: the document's default font (\deff)
    int halfPoints = 24;    // RTF's default size, 12 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    std::vector<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;             // characters that follow a \u as its fallback
    bool starred = false;   // "\*" seen: an unknown destination word skips the group
    bool sawWord = false;   // a control word has been read in this group
};

struct Font {
    QString name;
    QFont::StyleHint hint = QFont::AnyStyle;
};

enum class PictureKind { Unknown, Png, Jpeg, Metafile, Bitmap };

struct Picture {
    PictureKind kind = PictureKind::Unknown;
    bool windowsMetafile = false;       // \wmetafile: drawn when it holds one 1-bit stretch-DIB
    int picw = 0, pich = 0;             // metafiles: hundredths of a millimetre; bitmaps: pixels
    int goalw = 0, goalh = 0;           // twips
    int scalex = 100, scaley = 100;     // percent
    QByteArray data;
    int nibble = -1;                    // first hex digit of a byte still waiting for its second
};

struct Run {
    QString text;
    CharState chr;
    bool isImage = false;
    QTextImageFormat image;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not text of the document.
bool isSkippedDestination(QByteArrayView word) {
    static const char *const kWords[] = {
        "colortbl", "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "fldinst", "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "filetbl", "themedata", "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "nonshppict",
        "objdata", "pntxta", "pntxtb", "generator", "pgdsctbl", "mmathPr", "private",
    };
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char *w) { return word == w; });
}

// The empty framed box that keeps the place of a picture Qt cannot draw.
QImage placeholder(const QSize &size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

class Parser {
public:
    Parser(QByteArrayView in, QTextDocument &doc) : in_(in), doc_(doc), cursor_(&doc) {}

    ReadStatus run();

private:
    Group &group() { return stack_.back(); }

    // Tokens.
    void openGroup();
    void closeGroup();
    void readControl();
    void controlWord(QByteArrayView word, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(unsigned char byte);
    void character(QChar c);
    bool consumeFallback();
    void skipBinary(int count);

    // Words by destination.
    void fontTableWord(QByteArrayView word, bool hasParam, int param);
    void pictureWord(QByteArrayView word, bool hasParam, int param);
    void textWord(QByteArrayView word, bool hasParam, int param);

    // Output.
    void finishFont();
    void finishPicture();
    void endParagraph(bool pageBreakAfter = false);
    QTextCharFormat charFormat(const CharState &s) const;
    QTextBlockFormat blockFormat(const ParaState &p) const;

    QByteArrayView in_;
    qsizetype pos_ = 0;
    QTextDocument &doc_;
    QTextCursor cursor_;
    ReadStatus status_;

    std::vector<Group> stack_;
    int overflow_ = 0;          // groups opened beyond kMaxDepth, skipped whole
    int pendingFallback_ = 0;   // characters still to drop after a \u
    bool ended_ = false;        // the outermost group has closed

    QHash<int, Font> fonts_;
    int defaultFont_ = 0;
    int tableFont_ = 0;         // font number of the font table entry being read
    Font tableEntry_;

    Picture picture_;
    std::size_t pictureDepth_ = 0;
    qint64 decodedPixels_ = 0;

    std::vector<Run> runs_;     // the paragraph being read
    bool firstBlock_ = true;
};

ReadStatus Parser::run() {
    doc_.setUndoRedoEnabled(false);
    doc_.clear();
    QTextOption option = doc_.defaultTextOption();
    option.setTabStopDistance(TwipsToPixels(720));
    doc_.setDefaultTextOption(option);
    cursor_ = QTextCursor(&doc_);
    cursor_.beginEditBlock();

    stack_.emplace_back();
    while (pos_ < in_.size() && !ended_) {
        const char c = in_[pos_];
        if (overflow_ > 0) {
            // Inside groups too deep to keep: only count braces, and step over escaped ones.
            ++pos_;
            if (c == '{')
                ++overflow_;
            else if (c == '}')
                --overflow_;
            else if (c == '\\')
                ++pos_;
            continue;
        }
        switch (c) {
        case '{':
            ++pos_;
            openGroup();
            break;
        case '}':
            ++pos_;
            closeGroup();
            break;
        case '\\':
            ++pos_;
            readControl();
            break;
        case '\r':
        case '\n':
            ++pos_;
            break;
        default:
            ++pos_;
            textByte(static_cast<unsigned char>(c));
            break;
        }
    }
    if (stack_.size() > 1 || overflow_ > 0)
        status_.complete = false;
    if (!runs_.empty())
        endParagraph();
    cursor_.endEditBlock();
    doc_.setUndoRedoEnabled(true);
    doc_.setModified(false);
    return status_;
}

void Parser::openGroup() {
    pendingFallback_ = 0;
    if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) {
        overflow_ = 1;
        return;
    }
    Group inner = stack_.back();
    inner.starred = false;
    inner.sawWord = false;
    stack_.push_back(std::move(inner));
}

void Parser::closeGroup() {
    pendingFallback_ = 0;
    if (stack_.size() <= 1) {
        status_.complete = false;   // a closing brace without its opening one
        return;
    }
    const Dest dest = group().dest;
    const std::size_t depth = stack_.size();
    if (dest == Dest::FontTable)
        finishFont();
    stack_.pop_back();
    if (dest == Dest::Picture && depth == pictureDepth_)
        finishPicture();
    if (stack_.size() == 1)
        ended_ = true;   // what follows the document's closing brace is not part of it
}

void Parser::readControl() {
    if (pos_ >= in_.size())
        return;   // a lone backslash at the very end
    const char c = in_[pos_];
    if (!isLetter(c)) {
        ++pos_;
        controlSymbol(c);
        return;
    }
    const qsizetype start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_]))
        ++pos_;
    const QByteArrayView word = in_.sliced(start, std::min<qsizetype>(pos_ - start, 32));
    bool negative = false;
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    bool hasParam = false;
    long long value = 0;
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
        hasParam = true;
        if (value < 100000000000LL)
            value = value * 10 + (in_[pos_] - '0');
        ++pos_;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ')
        ++pos_;   // the blank that ends a control word belongs to it
    if (negative)
        value = -value;
    const int param = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    controlWord(word, hasParam, param);
}

void Parser::controlWord(QByteArrayView word, bool hasParam, int param) {
    Group &g = group();
    if (word == "bin") {
        // Binary data follows; it must be stepped over whatever the destination.
        if (g.dest == Dest::Picture) {
            const qsizetype n = std::clamp<qsizetype>(param, 0, in_.size() - pos_);
            if (picture_.data.size() + n <= kMaxPictureBytes)
                picture_.data.append(in_.sliced(pos_, n));
            pos_ += n;
        } else {
            skipBinary(param);
        }
        return;
    }
    if (g.dest == Dest::Skip)
        return;
    if (consumeFallback())
        return;

    const bool first = !g.sawWord;
    g.sawWord = true;
    if (g.starred && first) {
        // "{\*\word ...}": an optional destination; only the ones we understand are read.
        if (word != "shppict")
            g.dest = Dest::Skip;
        return;
    }
    if (word == "fonttbl") {
        g.dest = Dest::FontTable;
        return;
    }
    if (word == "pict") {
        g.dest = Dest::Picture;
        picture_ = Picture();
        pictureDepth_ = stack_.size();
        return;
    }
    if (isSkippedDestination(word)) {
        g.dest = Dest::Skip;
        return;
    }
    switch (g.dest) {
    case Dest::FontTable:
        fontTableWord(word, hasParam, param);
        break;
    case Dest::Picture:
        pictureWord(word, hasParam, param);
        break;
    case Dest::Text:
        textWord(word, hasParam, param);
        break;
    case Dest::Skip:
        break;
    }
}

void Parser::controlSymbol(char c) {
    Group &g = group();
    if (c == '*') {
        g.starred = true;
        return;
    }
    if (c == '\'') {
        // \'hh: one byte of the code page, written as two hexadecimal digits.
        // A broken escape takes the hex digits it has and shows nothing.
        const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
        if (hi < 0)
            return;
        ++pos_;
        const int lo = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
        if (lo < 0)
            return;
        ++pos_;
        if (g.dest == Dest::Skip || consumeFallback())
            return;
        const auto byte = static_cast<unsigned char>(hi * 16 + lo);
        if (g.dest == Dest::FontTable)
            tableEntry_.name += vb::AnsiChar(byte);
        else if (g.dest == Dest::Text)
            character(byte == '\t' ? QChar(u'\t') : byte < 0x20 || byte == 0x7F ? QChar(u' ') : vb::AnsiChar(byte));
        return;
    }
    if (g.dest == Dest::Skip || consumeFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        if (g.dest == Dest::FontTable)
            tableEntry_.name += QLatin1Char(c);
        else if (g.dest == Dest::Text)
            character(QLatin1Char(c));
        break;
    case '~':
        if (g.dest == Dest::Text)
            character(QChar(0x00A0));
        break;
    case '_':
        if (g.dest == Dest::Text)
            character(QChar(0x2011));
        break;
    case '\r':
    case '\n':
        // A backslash before a line end is a paragraph mark.
        if (g.dest == Dest::Text)
            endParagraph();
        break;
    case '\t':
        if (g.dest == Dest::Text)
            character(QChar(u'\t'));
        break;
    default:
        break;   // "\-" optional hyphen, "\:" index entry, "\|" formula: nothing to show
    }
}

void Parser::textByte(unsigned char byte) {
    Group &g = group();
    switch (g.dest) {
    case Dest::Skip:
        return;
    case Dest::Picture: {
        const int v = hexValue(static_cast<char>(byte));
        if (v < 0)
            return;
        if (picture_.nibble < 0) {
            picture_.nibble = v;
        } else {
            if (picture_.data.size() < kMaxPictureBytes)
                picture_.data.append(static_cast<char>(picture_.nibble * 16 + v));
            picture_.nibble = -1;
        }
        return;
    }
    case Dest::FontTable:
        if (consumeFallback())
            return;
        if (byte == ';')
            finishFont();
        else if (byte >= 0x20)
            tableEntry_.name += vb::AnsiChar(byte);
        return;
    case Dest::Text:
        if (consumeFallback())
            return;
        if (byte == '\t')
            character(QChar(u'\t'));
        else if (byte >= 0x20 && byte != 0x7F)
            character(vb::AnsiChar(byte));
        return;
    }
}

bool Parser::consumeFallback() {
    if (pendingFallback_ <= 0)
        return false;
    --pendingFallback_;
    return true;
}

void Parser::skipBinary(int count) {
    pos_ += std::clamp<qsizetype>(count, 0, in_.size() - pos_);
}

void Parser::character(QChar c) {
    const CharState &state = group().chr;
    if (runs_.empty() || runs_.back().isImage || !(runs_.back().chr == state))
        runs_.push_back(Run{QString(), state, false, QTextImageFormat()});
    runs_.back().text += c;
}

void Parser::fontTableWord(QByteArrayView word, bool hasParam, int param) {
    if (word == "f" && hasParam) {
        if (!tableEntry_.name.trimmed().isEmpty())
            finishFont();
        tableFont_ = param;
        tableEntry_ = Font();
    } else if (word == "fswiss") {
        tableEntry_.hint = QFont::SansSerif;
    } else if (word == "froman") {
        tableEntry_.hint = QFont::Serif;
    } else if (word == "fmodern") {
        tableEntry_.hint = QFont::TypeWriter;
    } else if (word == "fscript") {
        tableEntry_.hint = QFont::Cursive;
    } else if (word == "fdecor") {
        tableEntry_.hint = QFont::Decorative;
    }
}

void Parser::finishFont() {
    const QString name = tableEntry_.name.trimmed();
    if (!name.isEmpty())
        fonts_.insert(tableFont_, Font{name, tableEntry_.hint});
    tableEntry_ = Font();
}

void Parser::pictureWord(QByteArrayView word, bool hasParam, int param) {
    Picture &p = picture_;
    if (word == "pngblip")
        p.kind = PictureKind::Png;
    else if (word == "jpegblip")
        p.kind = PictureKind::Jpeg;
    else if (word == "wmetafile")
        p.kind = PictureKind::Metafile, p.windowsMetafile = true;
    else if (word == "emfblip" || word == "macpict" || word == "pmmetafile")
        p.kind = PictureKind::Metafile;
    else if (word == "dibitmap" || word == "wbitmap")
        p.kind = PictureKind::Bitmap;
    else if (!hasParam)
        return;
    else if (word == "picw")
        p.picw = param;
    else if (word == "pich")
        p.pich = param;
    else if (word == "picwgoal")
        p.goalw = param;
    else if (word == "pichgoal")
        p.goalh = param;
    else if (word == "picscalex")
        p.scalex = param;
    else if (word == "picscaley")
        p.scaley = param;
}

void Parser::finishPicture() {
    const Picture &p = picture_;
    QImage image;
    if ((p.kind == PictureKind::Png || p.kind == PictureKind::Jpeg) && decodedPixels_ < kMaxDecodedPixels) {
        image.loadFromData(p.data);
        decodedPixels_ += qint64(image.width()) * image.height();
    } else if (p.windowsMetafile && decodedPixels_ < kMaxDecodedPixels) {
        image = DecodeBitmapMetafile(p.data);
        decodedPixels_ += qint64(image.width()) * image.height();
    }

    // Shown size: the goal size when given, else the picture's own.
    auto extent = [&](int goal, int own, int imagePixels, int scale) {
        double px = 0;
        if (goal > 0)
            px = TwipsToPixels(goal);
        else if (imagePixels > 0)
            px = imagePixels;
        else if (own > 0)
            px = p.kind == PictureKind::Metafile ? own / 2540.0 * DocumentDpi() : own;
        if (scale > 0)
            px = px * scale / 100.0;
        return std::clamp(px, 1.0, kMaxPicturePixels);
    };
    const double width = extent(p.goalw, p.picw, image.width(), p.scalex);
    const double height = extent(p.goalh, p.pich, image.height(), p.scaley);

    ++status_.pictures;
    QString name = QStringLiteral("rtf-picture:%1").arg(status_.pictures);
    if (image.isNull()) {
        // Qt cannot draw this format: keep the picture's place with a light frame. One small
        // image per size serves every such picture; the format stretches it to the place.
        ++status_.placeholders;
        const QSize size(qBound(1, qRound(width), kMaxPlaceholderPixels), qBound(1, qRound(height), kMaxPlaceholderPixels));
        name = QStringLiteral("rtf-placeholder:%1x%2").arg(size.width()).arg(size.height());
        if (!doc_.resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            doc_.addResource(QTextDocument::ImageResource, QUrl(name), placeholder(size));
    } else {
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(width);
    format.setHeight(height);
    runs_.push_back(Run{QString(), group().chr, true, format});
    picture_ = Picture();
}

void Parser::textWord(QByteArrayView word, bool hasParam, int param) {
    Group &g = group();
    CharState &chr = g.chr;
    ParaState &para = g.para;
    const bool on = !hasParam || param != 0;

    // Characters.
    if (word == "par" || word == "sect") {
        endParagraph();
    } else if (word == "page") {
        endParagraph(true);
    } else if (word == "row") {
        endParagraph();
    } else if (word == "tab" || word == "cell") {
        character(QChar(u'\t'));
    } else if (word == "line") {
        character(QChar(QChar::LineSeparator));
    } else if (word == "u" && hasParam) {
        // A signed 16-bit code unit; the next \uc characters are the fallback for old readers.
        const int unit = param < 0 ? param + 65536 : param;
        if (unit >= 0 && unit <= 0xFFFF)
            character(QChar(static_cast<char16_t>(unit)));
        pendingFallback_ = g.uc;
    } else if (word == "uc") {
        g.uc = std::max(0, param);
    } else if (word == "emdash") {
        character(QChar(0x2014));
    } else if (word == "endash") {
        character(QChar(0x2013));
    } else if (word == "bullet") {
        character(QChar(0x2022));
    } else if (word == "lquote") {
        character(QChar(0x2018));
    } else if (word == "rquote") {
        character(QChar(0x2019));
    } else if (word == "ldblquote") {
        character(QChar(0x201C));
    } else if (word == "rdblquote") {
        character(QChar(0x201D));
    } else if (word == "emspace") {
        character(QChar(0x2003));
    } else if (word == "enspace") {
        character(QChar(0x2002));
    }
    // Paragraph properties.
    else if (word == "pard") {
        para = ParaState();
    } else if (word == "ql") {
        para.align = Qt::AlignLeft;
    } else if (word == "qc") {
        para.align = Qt::AlignHCenter;
    } else if (word == "qr") {
        para.align = Qt::AlignRight;
    } else if (word == "qj") {
        para.align = Qt::AlignJustify;
    } else if (word == "tqr") {
        para.nextTabType = QTextOption::RightTab;
    } else if (word == "tqc") {
        para.nextTabType = QTextOption::CenterTab;
    } else if (word == "tqdec") {
        para.nextTabType = QTextOption::DelimiterTab;
    } else if (word == "tx") {
        if (hasParam && param >= 0 && param <= kMaxTabTwips && para.tabs.size() < std::size_t(kMaxTabStops)) {
            QTextOption::Tab tab(TwipsToPixels(param), para.nextTabType,
                                 para.nextTabType == QTextOption::DelimiterTab ? QChar(u'.') : QChar());
            const auto at = std::lower_bound(para.tabs.begin(), para.tabs.end(), tab,
                                             [](const auto &a, const auto &b) { return a.position < b.position; });
            para.tabs.insert(at, tab);
        }
        para.nextTabType = QTextOption::LeftTab;
    }
    // Character properties.
    else if (word == "plain") {
        chr = CharState();
    } else if (word == "f") {
        chr.font = hasParam ? param : -1;
    } else if (word == "fs") {
        chr.halfPoints = std::clamp(hasParam ? param : 24, kMinHalfPoints, kMaxHalfPoints);
    } else if (word == "b") {
        chr.bold = on;
    } else if (word == "i") {
        chr.italic = on;
    } else if (word == "strike" || word == "striked") {
        chr.strike = on;
    } else if (word == "ulnone") {
        chr.underline = false;
    } else if (word.startsWith("ul") && word != "ulc" && word.size() <= 8) {
        chr.underline = on;   // \ul and its kinds (\uld, \ulw, \uldb, ...) show as one underline
    }
    // Document properties.
    else if (word == "deff") {
        defaultFont_ = hasParam ? param : 0;
    } else if (word == "deftab") {
        if (hasParam && param > 0 && param <= kMaxTabTwips) {
            QTextOption option = doc_.defaultTextOption();
            option.setTabStopDistance(TwipsToPixels(param));
            doc_.setDefaultTextOption(option);
        }
    }
    // Any other word changes nothing that the reports show.
}

QTextCharFormat Parser::charFormat(const CharState &s) const {
    QTextCharFormat f;
    auto font = fonts_.constFind(s.font < 0 ? defaultFont_ : s.font);
    if (font == fonts_.constEnd())
        font = fonts_.constFind(defaultFont_);
    if (font != fonts_.constEnd()) {
        f.setFontFamilies(QStringList{font->name});
        f.setFontStyleHint(font->hint);
    }
    f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    return f;
}

QTextBlockFormat Parser::blockFormat(const ParaState &p) const {
    QTextBlockFormat f;
    f.setAlignment(p.align);
    f.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
    return f;
}

void Parser::endParagraph(bool pageBreakAfter) {
    QTextBlockFormat block = blockFormat(group().para);
    if (pageBreakAfter)
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    const QTextCharFormat blockChars = charFormat(group().chr);
    if (firstBlock_) {
        cursor_.setBlockFormat(block);
        cursor_.setBlockCharFormat(blockChars);
        firstBlock_ = false;
    } else {
        cursor_.insertBlock(block, blockChars);
    }
    for (const Run &run : runs_) {
        if (run.isImage)
            cursor_.insertImage(run.image);
        else
            cursor_.insertText(run.text, charFormat(run.chr));
    }
    runs_.clear();
}

// Bytes that are not RTF: shown as lines of code-page text, so the user sees what the file holds.
ReadStatus readPlain(QByteArrayView bytes, QTextDocument &doc) {
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QString text = vb::FromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar &c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            c = QLatin1Char(' ');
    doc.setPlainText(text);
    doc.setUndoRedoEnabled(true);
    ReadStatus status;
    status.isRtf = false;
    return status;
}

bool startsAsRtf(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

}  // namespace

ReadStatus Read(QByteArrayView bytes, QTextDocument &document) {
    if (!startsAsRtf(bytes))
        return readPlain(bytes, document);
    Parser parser(bytes, document);
    return parser.run();
}

ReadStatus ReadFile(const QString &path, QTextDocument &document) {
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw platform::VbError(platform::vberr::kFileNotFound);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::VbError(platform::vberr::kPathFileAccessError);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::VbError(platform::vberr::kPathFileAccessError);
    return Read(bytes, document);
}

}  // namespace rtf
