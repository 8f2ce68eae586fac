// Fonts and text: LOGFONTs mapped to installed fonts with Qt's metrics, drawn without
// antialiasing into the context's target.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

using namespace platform::gdi::internal;

namespace {

// The Windows font faces that programs ask for and the installed fonts that draw them; raster
// faces fail the TrueType test.
struct Face {
    // The face name a LOGFONT asks for, matched against lfFaceName without regard to case by
    // SameFace.
    const char* name;
    const char* family;
    // Raster faces are matched before any installed font is checked, and Make leaves trueType
    // false and tablesSize zero for them, so GetFontData fails on them.
    bool raster;
};
// Make scans this table twice: first only the raster entries, then all entries after the
// installed-font check. An installed font with a non-raster face's name therefore wins over its
// mapping here.
const Face kFaces[] = {
    {"MS Sans Serif", "DejaVu Sans", true},
    {"System", "DejaVu Sans", true},
    {"Small Fonts", "DejaVu Sans", true},
    {"Modern", "DejaVu Sans", true},
    {"MS Serif", "DejaVu Serif", true},
    {"Roman", "DejaVu Serif", true},
    {"Script", "DejaVu Serif", true},
    {"Courier", "DejaVu Sans Mono", true},
    {"Fixedsys", "DejaVu Sans Mono", true},
    {"Terminal", "DejaVu Sans Mono", true},
    {"Arial", "DejaVu Sans", false},
    {"Tahoma", "DejaVu Sans", false},
    {"Verdana", "DejaVu Sans", false},
    {"MS Shell Dlg", "DejaVu Sans", false},
    {"MS Shell Dlg 2", "DejaVu Sans", false},
    {"Microsoft Sans Serif", "DejaVu Sans", false},
    {"Segoe UI", "DejaVu Sans", false},
    {"Helvetica", "DejaVu Sans", false},
    {"Times New Roman", "DejaVu Serif", false},
    {"Times", "DejaVu Serif", false},
    {"Georgia", "DejaVu Serif", false},
    {"Courier New", "DejaVu Sans Mono", false},
    {"Lucida Console", "DejaVu Sans Mono", false},
    {"Consolas", "DejaVu Sans Mono", false},
};

// Turns the table's Latin-1 name into a QString and compares it without case, so a request for
// "arial" matches the "Arial" entry.
bool SameFace(const char* a, const QString& b) {
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The characters of the ANSI code page 1252.
QString Decode(const char* text, int n) {
    // Bytes 0x80 to 0x9F go through this 32-entry table. Every other byte becomes the code point
    // of the same value, as in Latin-1.
    static const char16_t k80[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString s;
    // Each byte yields exactly one UTF-16 unit, so n units are reserved.
    s.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The cast to unsigned char keeps bytes above 0x7F positive, so c - 0x80 indexes k80 from
        // zero.
        auto c = static_cast<unsigned char>(text[i]);
        s.append(c >= 0x80 && c < 0xA0 ? QChar(k80[c - 0x80]) : QChar(c));
    }
    return s;
}

// What the font file says, read once per installed font (reading its tables copies them): whether
// it is a TrueType (outline) font and the size of its tables.
struct FileFacts {
    // True only when the font has a head table and an outline table (glyf or CFF).
    bool trueType = false;
    // Sum of the listed tables' sizes; GetFontData returns it for table 0.
    DWORD tablesSize = 0;
};

// Caches the facts by family and style name under a static mutex. The lock is dropped while the
// tables are read, so two threads may compute the same key; emplace then keeps the first entry and
// ignores the second.
FileFacts FactsOf(const QFont& font) {
    static std::mutex mutex;
    static std::map<QString, FileFacts> known;
    QRawFont raw = QRawFont::fromFont(font);
    const QString key = raw.familyName() + '/' + raw.styleName();
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(key); it != known.end()) return it->second;
    }
    FileFacts facts;
    static const char* const kTables[] = {"head", "hhea", "maxp", "OS/2", "hmtx", "cmap",
                                          "loca", "glyf", "name", "post", "CFF ", "kern",
                                          "GPOS", "GSUB", "GDEF", "cvt ", "fpgm", "prep",
                                          "gasp", "hdmx", "VDMX", "LTSH", "vhea", "vmtx"};
    bool head = false, outlines = false;
    for (const char* t : kTables) {
        // An invalid raw font gives size zero for every table, so trueType stays false and
        // tablesSize stays 0.
        qsizetype size = raw.isValid() ? raw.fontTable(t).size() : 0;
        facts.tablesSize += static_cast<DWORD>(size);
        if (size && std::strcmp(t, "head") == 0) head = true;
        if (size && (std::strcmp(t, "glyf") == 0 || std::strcmp(t, "CFF ") == 0)) outlines = true;
    }
    facts.trueType = head && outlines;
    std::lock_guard lock(mutex);
    known.emplace(key, facts);
    return facts;
}

// Returns an invalid ResolvedFont when there is no application object, because Qt's font queries
// need one. Resolve then leaves the font unresolved and tries again on a later call.
ResolvedFont Make(const LOGFONTA& log) {
    ResolvedFont r;
    if (!QGuiApplication::instance()) return r;
    // The buffer is one byte longer than lfFaceName, so the name ends in a NUL even when all
    // LF_FACESIZE bytes are used.
    char nameBuf[LF_FACESIZE + 1] = {};
    std::memcpy(nameBuf, log.lfFaceName, LF_FACESIZE);
    QString name = QString::fromLatin1(nameBuf);
    QString family;
    bool raster = false;
    for (const Face& f : kFaces) {
        if (f.raster && SameFace(f.name, name)) {
            family = f.family;
            raster = true;
        }
    }
    // Only when no raster face matched is the requested name tried as an installed family.
    if (family.isEmpty() && !name.isEmpty() && QFontDatabase::hasFamily(name)) family = name;
    // Then any table entry, raster or not, maps the name. With several matches, the last match in
    // table order wins.
    if (family.isEmpty()) {
        for (const Face& f : kFaces) {
            if (SameFace(f.name, name)) family = f.family;
        }
    }
    // The low two bits of lfPitchAndFamily give the pitch and the high nibble the family. For
    // example, FF_ROMAN | VARIABLE_PITCH picks the serif family, and FIXED_PITCH picks the
    // monospaced one whatever the family.
    if (family.isEmpty()) {
        BYTE pitch = log.lfPitchAndFamily & 3, fam = log.lfPitchAndFamily & 0xF0;
        family = pitch == FIXED_PITCH || fam == FF_MODERN ? "DejaVu Sans Mono"
                 : fam == FF_ROMAN                        ? "DejaVu Serif"
                                                          : "DejaVu Sans";
    }
    QFont font(family);
    // DrawLine keeps only mask pixels of 128 or more, so glyphs are rendered without any
    // antialiasing to give whole-pixel strokes.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    // Zero or a negative weight means normal; otherwise the weight is clamped to 100..900. For
    // example, 1000 becomes 900 and 50 becomes 100.
    int weight = log.lfWeight <= 0 ? kWeightNormal : std::clamp<int>(log.lfWeight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    // A negative height is the character height, a positive one the cell height.
    LONG height = log.lfHeight == 0 ? 16 : log.lfHeight;
    // An lfHeight of zero was replaced by 16 above. The magnitude is taken as the em size and
    // clamped to 1..2048 pixels.
    int em = height < 0 ? -height : height;
    em = std::clamp(em, 1, 2048);
    font.setPixelSize(em);
    // For a cell height, the em is first scaled by em/cell. For example, height 20 with a 20-pixel
    // font whose ascent plus descent is 24 gives em = 20*20/24 = 16.
    if (height > 0) {
        QFontMetrics fm(font);
        int cell = fm.ascent() + fm.descent();
        if (cell > 0 && cell != em) {
            em = std::max(1, static_cast<int>(static_cast<long long>(em) * em / cell));
            font.setPixelSize(em);
            // Then the em shrinks one pixel at a time until the cell fits the requested height or
            // the em reaches 1, undoing rounding in the scaling above.
            while (em > 1 && QFontMetrics(font).ascent() + QFontMetrics(font).descent() > height) {
                font.setPixelSize(--em);
            }
        }
    }
    // A nonzero lfWidth sets the stretch as a percentage of the natural average width. For
    // example, lfWidth 6 against a natural 8 gives 75, clamped to 1..4000.
    if (log.lfWidth != 0) {
        int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0) {
            int stretch = static_cast<int>(100LL * std::abs(log.lfWidth) / natural);
            font.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    QFontMetrics fm(font);
    r.valid = true;
    r.font = font;
    r.ascent = fm.ascent();
    r.descent = fm.descent();
    // Internal leading is the cell minus the em, never below zero. For example, em 16 with ascent
    // plus descent 19 gives 3.
    r.internalLeading = std::max(0, r.ascent + r.descent - em);
    r.externalLeading = std::max(0, fm.leading());
    r.aveCharWidth = fm.averageCharWidth();
    r.maxCharWidth = fm.maxWidth();
    r.weight = weight;
    r.fixedPitch = QFontInfo(font).fixedPitch();
    // Raster mappings skip FactsOf, so trueType stays false and tablesSize stays zero.
    if (!raster) {
        FileFacts facts = FactsOf(font);
        r.trueType = facts.trueType;
        r.tablesSize = facts.tablesSize;
    }
    return r;
}

// Null when the context's font slot holds no object; otherwise the object is used as a FontObject.
FontObject* FontOf(const DCObject& dc) {
    return static_cast<FontObject*>(dc.state.font.object.get());
}

// Measures the advance in pixels with the resolved font; an empty string is 0 without building
// metrics.
int Advance(const ResolvedFont& f, const QString& s) {
    return s.isEmpty() ? 0 : QFontMetrics(f.font).horizontalAdvance(s);
}

// Draws one line whose cell's top-left is (x, top) in device coordinates, clipped also to `clip`
// when given; the OPAQUE background fills the cell.
void DrawLine(Canvas& canvas, const DCObject& dc, const ResolvedFont& f, const QString& s, int x,
              int top, const std::optional<QRect>& clip, int underlineAt = -1) {
    // The cell is the text's advance wide and ascent plus descent high; both the background and
    // the mask are sized from it.
    const int width = Advance(f, s), height = f.ascent + f.descent;
    QRegion area = canvas.areaIsRect ? QRegion(canvas.areaBox) : canvas.area;
    if (clip) area = area.intersected(*clip);
    // A read-only target or an empty visible area draws nothing, not even the opaque background.
    if (canvas.readOnlyWindow || area.isEmpty()) return;
    DWORD text = ResolveColor(dc, dc.state.textColor);
    // On a monochrome canvas the text colour is reduced through MonoWord before being written.
    if (canvas.mono) text = MonoWord(text);
    // The opaque background is painted through a copy of the canvas whose area is narrowed to the
    // clip, so the clip limits the background as it does the glyphs.
    if (dc.state.bkMode == OPAQUE && width > 0) {
        Paint bk = SolidPaint(dc, canvas, dc.state.bkColor);
        Canvas c = canvas;
        c.area = area;
        c.areaBox = area.boundingRect();
        c.areaIsRect = area.rectCount() <= 1;
        PaintRegion(c, QRegion(x, top, width, height), bk, R2_COPYPEN);
    }
    if (s.isEmpty()) return;
    // The mask gets a horizontal margin of one cell height on each side, so glyph parts that fall
    // left of the origin or past the advance, such as italic overhangs, still land in it.
    const int pad = f.ascent + f.descent;
    // Two extra rows hold the underline drawn at ascent + 1. For example, width 50 and cell 16
    // give an 82 by 18 mask.
    QImage mask(width + 2 * pad, height + 2, QImage::Format_Grayscale8);
    if (mask.isNull()) return;
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(f.font);
        p.setPen(Qt::white);
        // The baseline sits at the ascent, so mask row 0 is the cell's top and maps to device row
        // top.
        p.drawText(QPoint(pad, f.ascent), s);
        // The prefix underline is one pixel row just below the baseline, as wide as the advance of
        // the underlined character and at least 1.
        if (underlineAt >= 0 && underlineAt < s.size()) {
            int ux = pad + Advance(f, s.left(underlineAt));
            int uw = std::max(1, Advance(f, s.mid(underlineAt, 1)));
            p.fillRect(QRect(ux, f.ascent + 1, uw, 1), Qt::white);
        }
    }
    // Glyph pixels are written straight into the bitmap as 32-bit values, offset by the canvas
    // origin, with full alpha.
    QImage& image = canvas.bitmap->image;
    const int ox = canvas.origin.x(), oy = canvas.origin.y();
    const QRgb colour = 0xFF000000u | text;
    const bool rect = area.rectCount() <= 1;
    const QRect box = area.boundingRect();
    for (int my = 0; my < mask.height(); ++my) {
        const uchar* m = mask.constScanLine(my);
        int dy = top + my;
        for (int mx = 0; mx < mask.width(); ++mx) {
            // Grey levels under 128 count as background; with antialiasing off, the mask is near
            // black and white.
            if (m[mx] < 128) continue;
            // Mask column mx maps to device column x - pad + mx, undoing the left margin.
            int dx = x - pad + mx;
            QPoint d(dx, dy);
            // A single-rectangle area is tested against its bounding box, which is cheaper than a
            // region lookup.
            if (rect ? !box.contains(d) : !area.contains(d)) continue;
            reinterpret_cast<QRgb*>(image.scanLine(dy + oy))[dx + ox] = colour;
        }
    }
}

void Done(const Canvas& canvas) {
    // Only bitmaps backed by a surface are notified after drawing.
    if (canvas.bitmap->surface) NotifyDrawn(*canvas.bitmap);
}

struct Prefixed {
    // The text as shown, with prefix marks removed.
    QString text;
    // Index in text of the character to underline, or -1 for none.
    int underline = -1;
};

// "&x" shows x underlined, "&&" shows "&".
Prefixed StripPrefix(const QString& s) {
    // For example, "&File" gives "File" with underline 0, and "A&&B" gives "A&B" with no
    // underline. A lone trailing '&' is dropped, and with several "&x" marks the last one wins.
    Prefixed out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out.text.append('&');
                ++i;
            } else if (i + 1 < s.size()) {
                out.underline = static_cast<int>(out.text.size());
            }
            continue;
        }
        out.text.append(s[i]);
    }
    return out;
}

// DrawText's tabs: stops every eight average characters with DT_EXPANDTABS, a space otherwise.
QString ExpandTabs(const QString& all, UINT format) {
    // Without DT_EXPANDTABS each tab becomes a single space.
    if (!(format & DT_EXPANDTABS)) {
        QString out = all;
        out.replace('\t', ' ');
        return out;
    }
    QString out;
    for (QChar ch : all) {
        if (ch == '\t') {
            // Stops are counted in characters of the output, not in pixels. For example, "ab\t"
            // becomes "ab" followed by six spaces, and a tab at a stop adds eight.
            do {
                out.append(' ');
            } while (out.size() % 8);
        } else {
            out.append(ch);
        }
    }
    return out;
}

// DrawText's paragraphs: split at CR LF, LF or CR; one, without its line breaks, with
// DT_SINGLELINE.
std::vector<QString> Paragraphs(const QString& all, UINT format) {
    std::vector<QString> paragraphs;
    // With DT_SINGLELINE the break characters are removed, not turned into spaces, so "a\r\nb"
    // becomes "ab".
    if (format & DT_SINGLELINE) {
        QString one = all;
        one.remove('\r');
        one.remove('\n');
        paragraphs.push_back(one);
        return paragraphs;
    }
    QString cur;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i] == '\r' || all[i] == '\n') {
            paragraphs.push_back(cur);
            cur.clear();
            // A CR LF pair counts as one break. A trailing break yields an empty last paragraph,
            // and empty input yields one empty paragraph.
            if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        } else {
            cur.append(all[i]);
        }
    }
    paragraphs.push_back(cur);
    return paragraphs;
}

// Appends the lines of one paragraph wrapped greedily to the width: as many words as fit; a word
// wider than the box stays whole.
void WrapParagraph(const ResolvedFont& f, const Prefixed& shown, int boxWidth,
                   std::vector<Prefixed>& lines) {
    const QString& t = shown.text;
    int start = 0;
    while (start < t.size()) {
        // fit is the end of the longest prefix of whole words placed so far; -1 means no word has
        // been placed on this line yet.
        int fit = -1, pos = start;
        while (pos < t.size()) {
            // A word here includes the spaces before it, so the width measured from start covers
            // them.
            int wordEnd = pos;
            while (wordEnd < t.size() && t[wordEnd] == ' ') ++wordEnd;
            while (wordEnd < t.size() && t[wordEnd] != ' ') ++wordEnd;
            // The whole span from the line's start to the word's end is measured, not the word
            // alone, so spacing and kerning between words are included.
            bool fits = Advance(f, t.mid(start, wordEnd - start)) <= boxWidth;
            // A later word that does not fit ends the line before it.
            if (fit >= 0 && !fits) break;
            fit = wordEnd;
            pos = wordEnd;
            // For example, with a box that holds "Open the" but not "Open the file", the first
            // line is "Open the" and the next starts at "file" after the skipped space.
            if (!fits) break;  // a first word wider than the box stays whole
        }
        int lastFit = fit < 0 ? static_cast<int>(t.size()) : fit;
        Prefixed line{t.mid(start, lastFit - start), -1};
        // The underline index shifts to the line's own offset. An underline that falls in the
        // spaces skipped between lines is not shown.
        if (shown.underline >= start && shown.underline < lastFit) {
            line.underline = shown.underline - start;
        }
        lines.push_back(line);
        start = lastFit;
        while (start < t.size() && t[start] == ' ') ++start;
    }
}

// The lines DrawText shows: its paragraphs with their prefixes taken out (unless DT_NOPREFIX),
// wrapped to the width with DT_WORDBREAK.
std::vector<Prefixed> LinesOf(const ResolvedFont& f, const QString& all, UINT format,
                              int boxWidth) {
    std::vector<Prefixed> lines;
    for (const QString& para : Paragraphs(all, format)) {
        Prefixed shown = (format & DT_NOPREFIX) ? Prefixed{para, -1} : StripPrefix(para);
        // A paragraph is wrapped only with DT_WORDBREAK, without DT_SINGLELINE, and only when it
        // is wider than the box as a whole.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) ||
            Advance(f, shown.text) <= boxWidth) {
            lines.push_back(shown);
        } else {
            WrapParagraph(f, shown, boxWidth, lines);
        }
    }
    return lines;
}

// Draws DrawText's lines from y0 down, each placed within the rectangle as the format aligns it.
void DrawLines(Canvas& canvas, const DCObject& dc, const ResolvedFont& f,
               const std::vector<Prefixed>& lines, const RECT& rc, int y0, int lineHeight,
               UINT format) {
    std::optional<QRect> clip;
    // The clip is the rectangle in device coordinates, normalised so that a flipping mapping still
    // gives a positive size.
    if (!(format & DT_NOCLIP)) {
        QPoint a = ToDevice(dc, rc.left, rc.top), b = ToDevice(dc, rc.right, rc.bottom);
        clip = QRect(a, QSize(b.x() - a.x(), b.y() - a.y())).normalized();
    }
    // The bitmap's pixels stay locked across all lines, not once per line.
    PixelLock lock(canvas.bitmap.get());
    int y = y0;
    for (const Prefixed& l : lines) {
        int w = Advance(f, l.text);
        int x = rc.left;
        if (format & DT_CENTER) {
            // For example, left 0, right 100 and width 40 give x = 30.
            x = (rc.left + rc.right - w) / 2;
        } else if (format & DT_RIGHT) {
            x = rc.right - w;
        }
        // x and y are in the rectangle's logical units; y then advances by lineHeight in those
        // same units.
        QPoint p = ToDevice(dc, x, y);
        DrawLine(canvas, dc, f, l.text, p.x(), p.y(), clip, l.underline);
        y += lineHeight;
    }
}

}  // namespace

namespace platform::gdi::internal {

// Resolves each FontObject at most once under its own mutex and caches the result in it. The
// shared invalid value is returned until an application object exists.
const ResolvedFont& Resolve(FontObject& font) {
    static const ResolvedFont invalid;
    std::lock_guard lock(font.mutex);
    if (!font.resolved) {
        ResolvedFont r = Make(font.log);
        if (!r.valid) return invalid;  // tried again once there is an application object
        font.resolved = std::move(r);
    }
    return *font.resolved;
}

}  // namespace platform::gdi::internal

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) return nullptr;
    auto f = std::make_shared<FontObject>();
    f->log = *lplf;
    // The face name is cut to terminate within the array whatever the caller passed.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return As<HFONT>(Add(f));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                  LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // strncpy copies at most LF_FACESIZE - 1 bytes, so the zeroed last byte always terminates the
    // name.
    if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl) {
    auto dc = DcOf(hdc);
    if (!dc || !psizl || c < 0 || (c > 0 && !lpString)) return FALSE;
    FontObject* font = FontOf(*dc);
    if (!font) return FALSE;
    const ResolvedFont& f = Resolve(*font);
    if (!f.valid) return FALSE;
    // cx is the pixel advance of the decoded bytes; cy is the cell height, the same for any text.
    psizl->cx = Advance(f, Decode(lpString, c));
    psizl->cy = f.ascent + f.descent;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    auto dc = DcOf(hdc);
    if (!dc || !tm) return FALSE;
    FontObject* font = FontOf(*dc);
    if (!font) return FALSE;
    const ResolvedFont& f = Resolve(*font);
    if (!f.valid) return FALSE;
    *tm = TEXTMETRICA{};
    // The whole struct was zeroed first, so any field not set here, such as tmOverhang, reads as
    // zero.
    tm->tmHeight = f.ascent + f.descent;
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmInternalLeading = f.internalLeading;
    tm->tmExternalLeading = f.externalLeading;
    tm->tmAveCharWidth = f.aveCharWidth;
    tm->tmMaxCharWidth = f.maxCharWidth;
    tm->tmWeight = f.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = font->log.lfItalic;
    tm->tmUnderlined = font->log.lfUnderline;
    tm->tmStruckOut = font->log.lfStrikeOut;
    // Keeps the family nibble from the LOGFONT. In TEXTMETRIC the TMPF_FIXED_PITCH bit marks a
    // variable-pitch font, so it is set when the font is not fixed pitch.
    tm->tmPitchAndFamily = static_cast<BYTE>((font->log.lfPitchAndFamily & 0xF0) |
                                             (f.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                             (f.trueType ? TMPF_TRUETYPE | TMPF_VECTOR : 0));
    tm->tmCharSet = font->log.lfCharSet;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    auto dc = DcOf(hdc);
    if (!dc) return 0;
    FontObject* font = FontOf(*dc);
    if (!font) return 0;
    int n = static_cast<int>(strnlen(font->log.lfFaceName, LF_FACESIZE));
    // A null buffer gets the name length plus one. Otherwise at most c - 1 bytes are copied and
    // the count copied is returned; for example, "Arial" with c = 3 gives "Ar" and 2.
    if (!lpName) return n + 1;
    if (c <= 0) return 0;
    int copy = std::min(n, c - 1);
    std::memcpy(lpName, font->log.lfFaceName, copy);
    lpName[copy] = 0;
    return copy;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    auto dc = DcOf(hdc);
    if (!dc || c < 0 || (c > 0 && !lpString)) return FALSE;
    FontObject* font = FontOf(*dc);
    if (!font) return FALSE;
    const ResolvedFont& f = Resolve(*font);
    if (!f.valid) return FALSE;
    auto canvas = OpenCanvas(*dc);
    if (!canvas) return FALSE;
    QString s = Decode(lpString, c);
    const int width = Advance(f, s);
    const UINT align = dc->state.textAlign;
    // With TA_UPDATECP the current position replaces x and y.
    if (align & TA_UPDATECP) {
        x = dc->state.position.x();
        y = dc->state.position.y();
    }
    QPoint p = ToDevice(*dc, x, y);
    int left = p.x(), top = p.y();
    // TA_CENTER's bits include TA_RIGHT's, and TA_BASELINE's include TA_BOTTOM's, so the combined
    // value is tested first. For example, width 40 centred at x = 100 starts at 80.
    if ((align & TA_CENTER) == TA_CENTER) {
        left -= width / 2;
    } else if (align & TA_RIGHT) {
        left -= width;
    }
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top -= f.ascent;
    } else if (align & TA_BOTTOM) {
        top -= f.ascent + f.descent;
    }
    {
        PixelLock lock(canvas->bitmap.get());
        DrawLine(*canvas, *dc, f, s, left, top, std::nullopt);
    }
    if (align & TA_UPDATECP) {
        // Afterwards the current position moves right by the width for left alignment, left by it
        // for right alignment, and not at all when centred.
        int move = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
        dc->state.position.rx() += move;
    }
    Done(*canvas);
    return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    auto dc = DcOf(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0)) return 0;
    FontObject* font = FontOf(*dc);
    if (!font) return 0;
    const ResolvedFont& f = Resolve(*font);
    if (!f.valid) return 0;
    // A negative count means the string is NUL-terminated.
    int n = cchText < 0 ? static_cast<int>(std::strlen(lpchText)) : cchText;
    const std::vector<Prefixed> lines =
        LinesOf(f, ExpandTabs(Decode(lpchText, n), format), format, lprc->right - lprc->left);
    const int lineHeight =
        f.ascent + f.descent + ((format & DT_EXTERNALLEADING) ? f.externalLeading : 0);
    const int height = lineHeight * static_cast<int>(lines.size());
    int maxWidth = 0;
    for (const Prefixed& l : lines) maxWidth = std::max(maxWidth, Advance(f, l.text));
    // DT_CALCRECT only sets right and bottom from the widest line and the total height, keeping
    // left and top, and draws nothing.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + maxWidth;
        lprc->bottom = lprc->top + height;
        return height;
    }
    int y0 = lprc->top;
    // Vertical alignment applies only to single-line text; otherwise lines start at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y0 = (lprc->top + lprc->bottom - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y0 = lprc->bottom - lineHeight;
        }
    }
    auto canvas = OpenCanvas(*dc);
    if (!canvas) return 0;
    DrawLines(*canvas, *dc, f, lines, *lprc, y0, lineHeight, format);
    Done(*canvas);
    // With vertical alignment the return value is the offset from the rectangle's top to the
    // text's bottom. For example, top 0, bottom 100 and lineHeight 20 centred give y0 40 and 60.
    if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM))) {
        return y0 + height - lprc->top;
    }
    return height;
}

DWORD GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, void* pvBuffer, DWORD cjBuffer) {
    auto dc = DcOf(hdc);
    if (!dc) return GDI_ERROR;
    FontObject* font = FontOf(*dc);
    if (!font) return GDI_ERROR;
    const ResolvedFont& f = Resolve(*font);
    if (!f.valid || !f.trueType) return GDI_ERROR;
    // Table 0 means the whole font: a size query returns the cached sum of table sizes, and a
    // request for the data with a buffer fails.
    if (dwTable == 0) return pvBuffer ? GDI_ERROR : f.tablesSize;
    QRawFont raw = QRawFont::fromFont(f.font);
    // The tag's first character sits in the DWORD's low byte, so the bytes are unpacked from low
    // to high.
    char tag[5] = {char(dwTable & 255), char((dwTable >> 8) & 255), char((dwTable >> 16) & 255),
                   char((dwTable >> 24) & 255), 0};
    QByteArray data = raw.fontTable(tag);
    // An offset past the end fails; an offset equal to the table's size leaves 0 bytes available.
    if (data.isEmpty() || dwOffset > static_cast<DWORD>(data.size())) return GDI_ERROR;
    DWORD available = static_cast<DWORD>(data.size()) - dwOffset;
    // A null buffer asks only for the byte count from the offset to the table's end.
    if (!pvBuffer) return available;
    DWORD n = std::min(available, cjBuffer);
    std::memcpy(pvBuffer, data.constData() + dwOffset, n);
    return n;
}

DWORD SetMapperFlags(HDC hdc, DWORD flags) {
    auto dc = DcOf(hdc);
    if (!dc) return GDI_ERROR;
    // The flags are stored on the context and the previous value is returned; nothing in this file
    // reads them.
    return std::exchange(dc->state.mapperFlags, flags);
}
