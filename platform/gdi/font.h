// Fonts and text: creation, enumeration, metrics, glyph images and text output.
//
// Face names and text are in the system code page (see codepage.h). Fonts come from
// the installed outline fonts through fontconfig; "Arial", "Times New Roman" and
// "Courier New" name their metric-compatible faces, an unknown name gives the default
// face, and characters a face lacks are drawn from a face that has them.
#pragma once

#include "platform/types.h"

#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA
#define EnumFontFamilies EnumFontFamiliesA
#define EnumFontFamiliesEx EnumFontFamiliesExA
#define GetTextMetrics GetTextMetricsA
#define GetCharABCWidths GetCharABCWidthsA
#define GetCharWidth32 GetCharWidth32A
#define GetGlyphOutline GetGlyphOutlineA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextFace GetTextFaceA
#define AddFontResource AddFontResourceA

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a variable-pitch font.
enum : BYTE { TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08 };
enum : BYTE { FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50 };
enum : DWORD { NTM_ITALIC = 0x01, NTM_BOLD = 0x20, NTM_REGULAR = 0x40 };

// lfHeight < 0: character height (em) in pixels; > 0: cell height; 0: a cell of 16.
// lfWidth 0: natural width; otherwise the average character width, glyphs stretched
// horizontally to match (the natural width is the face's OS/2 average width).
// lfEscapement and lfOrientation are not applied. Returns 0 when the size is out of
// range (above 16384 pixels); an unknown face name still gives a font.
HFONT CreateFontIndirectA(const LOGFONTA *lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

// family NULL: one callback per family; a family name: one per style of that family.
// The LOGFONTA points into an ENUMLOGFONTA and the TEXTMETRICA into a NEWTEXTMETRICA.
// Returns the callback's last result (1 when it was not called), 0 on bad arguments.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam);
// As above with lf->lfFaceName as the family and lf->lfCharSet selecting character sets
// (DEFAULT_CHARSET: each family once per character set it covers).
int EnumFontFamiliesExA(HDC dc, LOGFONTA *lf, FONTENUMPROCA proc, LPARAM lParam, DWORD flags);

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA *tm);
// Character codes are single bytes or lead x 256 + trail of the system code page. For
// each: A = left bearing, B = black-box width, C = advance - A - B (a blank glyph such
// as the space has A = 0, B = 1).
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC *abc);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT *widths);
// GGO_METRICS, GGO_BITMAP (1 bit per pixel, rows padded to 32 bits), GGO_GRAY2/4/8
// (5/17/65 levels, a byte per pixel, rows padded to 4 bytes) and GGO_NATIVE (quadratic
// outline records), optionally with GGO_GLYPH_INDEX. A null buffer or size 0 asks for
// the size. A blank glyph reports a 1 x 1 black box and needs 0 bytes. GDI_ERROR on
// failure, including a buffer smaller than needed and a code that is not one character.
DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS *gm, DWORD cbBuffer, LPVOID buffer,
                       const MAT2 *mat);

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count,
                 const INT *dx);
// DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM (the latter two with DT_SINGLELINE),
// DT_WORDBREAK, DT_SINGLELINE, DT_EXPANDTABS, DT_NOCLIP, DT_CALCRECT, DT_NOPREFIX,
// DT_END_ELLIPSIS. Returns the height of the text (0 on failure).
int DrawTextA(HDC dc, LPCSTR text, int count, RECT *rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE *size);
// The face name of the selected font. Returns the bytes copied (or, with a null buffer,
// needed), the terminator included; 0 on failure.
int GetTextFaceA(HDC dc, int count, LPSTR buffer);

// Makes a font file available to this process; the number of faces added.
int AddFontResourceA(LPCSTR fileName);
