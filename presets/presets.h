// Preset libraries and galleries: what the rest of the program may call. Answered by
// presets/pending.cpp until the strips and galleries are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterClipWnd(HINSTANCE instance);
HWND CreateClipWnd(HINSTANCE instance, HWND mainWindow);
void RegisterCshdWnd(HINSTANCE instance);
HWND CreateCshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterFshdWnd(HINSTANCE instance);
HWND CreateFshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterSshdWnd(HINSTANCE instance);
HWND CreateSshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterTshdWnd(HINSTANCE instance);
HWND CreateTshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterBshdWnd(HINSTANCE instance);
HWND CreateBshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterVshdWnd(HINSTANCE instance);
HWND CreateVshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterEshdWnd(HINSTANCE instance);
HWND CreateEshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterImshWnd(HINSTANCE instance);
HWND CreateImshWnd(HINSTANCE instance, HWND mainWindow);
void RegisterFontSubWnd(HINSTANCE instance);
HWND CreateFontSubWnd(HINSTANCE instance, HWND mainWindow);
void RegisterOutAniWnd(HINSTANCE instance);
HWND CreateOutAniWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgtpWnd(HINSTANCE instance);
HWND CreatePgtpWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgObjWnd(HINSTANCE instance);
HWND CreatePgObjWnd(HINSTANCE instance, HWND mainWindow);
void RegisterShapeTypeWnd(HINSTANCE instance);
HWND CreateShapeTypeWnd(HINSTANCE instance, HWND mainWindow);
// The shape type gallery's two views, and its visible cells drawn again from the current set.
void ExtendShapeTypeWnd(HWND gallery);
void ShrinkShapeTypeWnd(HWND gallery);
void RedrawShapeTypeCells(HWND gallery);

// ---- Enabling and shrinking the strips -----------------------------------------------------
// Enable or disable the colour (texture) preset strip.
void EnableCshdWnd(HWND colourStrip, int enable);
void EnableTshdWnd(HWND textureStrip, int enable);
// Each strip's enlarged flag, and the return from its enlarged view to its normal place.
extern int ClipWndExtended;
void ShrinkClipWnd(HWND strip);
extern int FshdWndExtended;
void ShrinkFshdWnd(HWND strip);
extern int CshdWndExtended;
void ShrinkCshdWnd(HWND strip);
extern int ImshWndExtended;
void ShrinkImshWnd(HWND strip);
// Opens the mask-picture strip for a target (1: the image panel's working record, 2 the
// background panel's, 3 the texture panel's), which gets the picked mask picture number. Any
// extended panel is shrunk first; the strip holds the pointer until it closes.
void OpenMaskPictureStrip(int target);
extern int EshdWndExtended;
void ShrinkEshdWnd(HWND strip);
extern int SshdWndExtended;
void ShrinkSshdWnd(HWND strip);
extern int TshdWndExtended;
void ShrinkTshdWnd(HWND strip);
extern int BshdWndExtended;
void ShrinkBshdWnd(HWND strip);
extern int OutAniWndExtended;
void ShrinkOutAniWnd(HWND strip);
extern int FontSubWndExtended;
void ShrinkFontSubWnd(HWND strip);
extern int PgtpWndExtended;
void ShrinkPgtpWnd(HWND strip);
extern int VshdWndExtended;
void ShrinkVshdWnd(HWND strip);
// The extended views of the clip-art, background, shape, texture and video strips (any other
// extended panel is shrunk first).
void ExtendClipWnd(HWND strip);
void ExtendBshdWnd(HWND strip);
void ExtendSshdWnd(HWND strip);
void ExtendTshdWnd(HWND strip);
void ExtendVshdWnd(HWND strip);
// The right-click list changed a slot of the gallery with this owner code (edit/edit.h
// kRBEdit...): its strip redraws its visible cells.
void RefreshPresetStripCells(int ownerCode);

// ---- Default libraries and catalogues ------------------------------------------------------
// Current paths of the effect-picture catalogues, the shape set and the preset libraries
// (256 characters each). Empty until the owning strip sets its default; the writers and
// the start-up check then take the default file in the SYS folder.
extern char GraphicEffectCatalogPath[256]; // SYSTEM0.EFG
extern char ProgEffectCatalogPath[256];    // SYSTEM0.EFP
extern char ObjectInCatalogPath[256];      // SYSTEM0.EFI
extern char ObjectOutCatalogPath[256];     // SYSTEM0.EFO
extern char PageTypeCatalogPath[256];      // SYSTEM0.EFT
extern char ShapeSetPath[256];             // SYSTEM0.SET
extern char ClipArtLibraryPath[256];       // KELMORA.SHI (sounds: .SNI)
extern char ColorLibraryPath[256];         // KELMORA.SHC
extern char FontLibraryPath[256];          // KELMORA.SHF (sounds: .SNF)
extern char ShapeLibraryPath[256];         // KELMORA.SHS (sounds: .SNS)
extern char TextureLibraryPath[256];       // KELMORA.SHT
extern char BackgroundLibraryPath[256];    // KELMORA.SHB
extern char PageTemplateLibraryPath[256];  // KELMORA.SHP
extern char VideoLibraryPath[256];         // KELMORA.SHV (sounds: .SNV)

// Catalogue sizes: a u32 base number and 100 slots (u32 found flag, 59 x 45 thumbnail).
constexpr size_t kEffectCatalogSlotBytes = 10624;
constexpr size_t kEffectCatalogBytes = 4 + 100 * kEffectCatalogSlotBytes;
// Shape set: a u32 base number and 90 slots.
constexpr size_t kShapeSetSlotBytes = 13356;
constexpr size_t kShapeSetBytes = 4 + 90 * kShapeSetSlotBytes;
// Preset libraries: a 256-byte header text, a u32 slot count of 500 (not in the shape
// library) and 500 slots; the sound companions a 256-byte header and 500 slots of 768.
constexpr size_t kShaderSoundFileBytes = 256 + 500 * 768;
// Page-template library: header text, u32 count 100, 100 slots of path and thumbnail.
constexpr size_t kPageShaderFileBytes = 260 + 100 * 29264;

// Writers that open their file themselves (the current path, else the default).
void BuildGraphicEffectCatalog(HWND window);
void BuildProgEffectCatalog(HWND window);
// kind: 1 object in, 2 object out, 4 page types.
void BuildEffectCatalogByKind(HWND window, const char *path, int kind);
void BuildShapeSetFile(HWND window);
// The current shape set: pointed at the set of a shape number (number / 100), and the
// previews of the shape panel's current kind-A or kind-B shape fitted into w x h over the
// preview background.
void SelectShapeSetForId(int shapeNumber);
void DrawShapeKindAPreview(HDC dc, int w, int h);
void DrawShapeKindBPreview(HDC dc, int w, int h);
// Shape sets (SYS\SYSTEM<n>.SET): 90 slots of type id, definition, 56 x 56 thumbnail and
// default colours, built from SYS\SHAPE\1.TXT .. 90.TXT. The current set path back to
// SYSTEM0.SET; the Open command (1 when a readable set was made current); the thumbnails of
// count slots from first drawn into the cells (the set is built first when missing); a slot's
// type id (0 for a slot outside 0..89 or a failed read; kept as the gallery's current id);
// 1 kind A, 2 kind B, 3 no shape; the current shape's thumbnail written at the file position.
constexpr int kShapeSetSlots = 90;
constexpr int kShapeSetThumbSide = 56;
constexpr size_t kShapeSetThumbBytes = size_t{kShapeSetThumbSide} * kShapeSetThumbSide * 4;
struct ButtonEntry;
struct ColorFillRecord;
extern const ColorFillRecord kShapeSetDefaultColor1;
extern const ColorFillRecord kShapeSetDefaultColor2;
extern int ShapeTypeCurrentTypeId;
void SetDefaultShapeSetPath();
int OpenShapeSetFile(HWND window);
void DrawShapeSetPage(HWND window, int first, int count, ButtonEntry *cells);
int ReadShapeSetSlotTypeId(int slot);
// The shape type gallery's scroll row and its pick of cell k (shape row x 3 + k of the
// current set made the shape panel's current shape).
extern int &ShapeTypeRow;
void SelectShapeType(int cell);
int ClassifyShapeTypeId(int typeId);
int WriteKindAShapeThumbnail(HWND window, FILE *stream);
int WriteKindBShapeThumbnail(HWND window, FILE *stream);
// Writers of an empty library into a file open for writing at its start; the kinds with
// effect sounds also create their companion sound file beside the current library path.
void WriteEmptyClipArtShaderFile(HWND window, FILE *stream);
void WriteEmptyColorShaderFile(HWND window, FILE *stream);
void WriteEmptyFontShaderFile(HWND window, FILE *stream);
void WriteEmptyShapeShaderFile(HWND window, FILE *stream);
void WriteEmptyTextureShaderFile(HWND window, FILE *stream);
void WriteEmptyBackgroundShaderFile(HWND window, FILE *stream);
void WriteEmptyPageShaderFile(HWND panel, FILE *stream);
void WriteEmptyVideoShaderFile(HWND window, FILE *stream);

// ---- What the page commands call -----------------------------------------------------------
// path (256 bytes) := the page file of page-template slot (0-based); empty for a free slot.
// 1 when read; 0 when the library cannot be read (its message shown, path empty).
int ReadPageShaderPath(int slot, char *path);
// Adds template slot's objects (selected, at the head of the chain) and, when the panel's
// background toggle is on or asDefault is 1, its background to the working page, with undo
// steps. asDefault 1: a new page's default template (the page is not entered again); 0: the
// panel's click (the page is entered again).
void ApplyPageShader(int slot, int asDefault);

// ---- What the default page properties panel calls ------------------------------------------
// A page-template thumbnail: 98 x 74 pixels of 0x00RRGGBB.
constexpr int kPageShaderThumbWidth = 98;
constexpr int kPageShaderThumbHeight = 74;
// path (256 bytes) := the page file of page-template slot (0-based), thumbnail := its picture.
// 1 when read; 0 when the library cannot be read (path empty, thumbnail black; no message, as
// the panel reads it while painting).
int ReadPageShaderSlot(int slot, char *path, uint32_t *thumbnail);
// The page-template panel as the picker of the document's default template: its picking flag
// set, its buttons disabled (its library back to the program's own), made the current
// right-hand panel with the pointer held in it. A template clicked there becomes the default
// template number. 1 when the picker opened.
int OpenDefaultTemplatePicker();

// ---- What the canvas calls -----------------------------------------------------------------
struct ObjectRecord;
// One slot of the clip-art, shape or video library into the record; 0 when it cannot be read.
int ReadClipArtShader(int slot, ObjectRecord *record);
int ReadShapeShader(int slot, ObjectRecord *record);
int ReadVideoShader(int slot, ObjectRecord *record);
// The page-template panel: a template dragged from it was released over the canvas; item is
// the panel's pressed item (PageTemplateDragSlot), taken as the released item so that the
// drop is handled as a click on it. Its hover mark moved to item (0 or negative: none).
void HandlePgObjWndClick(int item);
void SetPgObjWndHover(int item);

// ---- Effect thumbnails and the galleries ---------------------------------------------------
// The effect thumbnails are 59 x 45 pixels of 0x00RRGGBB.
constexpr int kEffectThumbWidth = 59;
constexpr int kEffectThumbHeight = 45;
// The thumbnail of graphic-effect picture id into pixels; 1 when read (else pixels are untouched).
int ReadGraphicEffectThumbnail(int id, uint32_t *pixels);
// The thumbnail of entry id of the catalogue of window when it is a gallery strip, else of
// the catalogue file at path; a missing file is reported once. 1 when read (else untouched).
int ReadEffectCatalogThumbnail(HWND window, int id, uint32_t *pixels, const char *path);
// The graphic-effect strip shows picture effects (1) or transitions (0).
extern int EshdWndPictureMode;
// The slot of the cell a press on the graphic-effect strip (PendingModes[kPendingEffectPreset])
// or on the page-type strip (PendingModes[kPendingPageTemplate]) armed for a drop on a panel's
// effect cell.
extern int EshdDraggedSlot;
extern int PgtpDraggedSlot;
// The slot of the colour (texture) preset strip's cell whose drag PendingModes[kPendingColorPreset]
// (kPendingTexturePreset) armed, for a drop on a panel's fill swatch.
extern int CshdDraggedSlot;
extern int TshdDraggedSlot;
// The page-type catalogue thumbnail of an act code stretched into (x, y, width, height).
void DrawPageTypeThumbnail(HWND window, int code, int x, int y, int width, int height);
// A page's background block (the four placement words and the background picture fill)
// copied into another page record.
struct PageRecord;
void CopyPageBackground(PageRecord *destination, const PageRecord *source);
// Confines the mouse cursor to the window's screen rectangle (0 releases it).
void ConfineCursorToWindow(HWND window);
// The window the pointer is held in, 0 when it is free. The hold ends by itself once that
// window is destroyed or hidden or another window becomes active.
HWND ConfinedCursorWindow();

// ---- What the right-button edit popup calls ------------------------------------------------
// The slot under a gallery's right click, set by the gallery as it opens the edit popup: the
// page-template number - 1, or first visible row x 10 + cell for the preset galleries.
extern int GalleryContextSlot;
struct CharAttrRecord;
struct ColorFillRecord;
struct ImageFillRecord;
// Preset thumbnails (32-bit pixels): clip art, fonts, shapes and video 59 x 56, colours and
// textures 44 x 44, backgrounds 59 x 45.
constexpr int kPresetThumbWidth = 59;
constexpr int kPresetThumbHeight = 56;
constexpr int kSwatchThumbSide = 44;
// A background preset's four placement words (x, y, width, height) beside its record.
constexpr int kBackgroundPlacementWords = 4;
// One slot into the record; non-zero when read (a box names the library file when it cannot be
// opened). The WithThumbnail forms also read the thumbnail (and a background's placement).
int ReadColorShader(int slot, ColorFillRecord *record);
int ReadFontShader(int slot, CharAttrRecord *record);
int ReadTextureShader(int slot, ImageFillRecord *record);
int ReadBackgroundShader(int slot, ImageFillRecord *record);
int ReadClipArtShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail);
int ReadColorShaderWithThumbnail(int slot, ColorFillRecord *record, uint32_t *thumbnail);
int ReadFontShaderWithThumbnail(int slot, CharAttrRecord *record, uint32_t *thumbnail);
int ReadShapeShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail);
int ReadTextureShaderWithThumbnail(int slot, ImageFillRecord *record, uint32_t *thumbnail);
int ReadBackgroundShaderWithThumbnail(int slot, ImageFillRecord *record, uint32_t *thumbnail,
                                      int16_t placement[kBackgroundPlacementWords]);
int ReadVideoShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail);
// Writes a slot (record, thumbnail and for backgrounds the placement).
void WriteClipArtShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail);
void WriteColorShader(int slot, const ColorFillRecord *record, const uint32_t *thumbnail);
void WriteFontShader(int slot, const CharAttrRecord *record, const uint32_t *thumbnail);
void WriteShapeShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail);
void WriteTextureShader(int slot, const ImageFillRecord *record, const uint32_t *thumbnail);
void WriteBackgroundShader(int slot, const ImageFillRecord *record, const uint32_t *thumbnail,
                           const int16_t placement[kBackgroundPlacementWords]);
void WriteVideoShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail);
// Empties a slot: zeroed record, blank thumbnail, no sound names.
void ClearClipArtShader(int slot);
void ClearColorShader(int slot);
void ClearFontShader(int slot);
void ClearShapeShader(int slot);
void ClearTextureShader(int slot);
void ClearBackgroundShader(int slot);
void ClearVideoShader(int slot);
// The page-template clipboard of the template gallery (slot: the template number - 1), and
// the gallery's redraw.
// Copy: 1 when the template's page was read into the clipboard. Delete: 1. Paste: 1, or 0
// when the clipboard holds no template or the page file cannot be made.
int CopyPageShaderToClipboard(int slot);
int DeletePageShader(int slot);
int PastePageShaderFromClipboard(int slot);
// The 14 gallery cells drawn on dc (0: the panel's own DC).
void DrawPgObjGallery(HWND panel, HDC dc);

// ---- Object and fill presets: store, copy and apply -----------------------------------------
// What the clip-art, shape, video, background and texture strips do with a slot. window is the
// strip (for drawing and messages); slot and target are library slots 0..499; a copy takes the
// strip's source slot. A store writes what is being dragged (the canvas's dragged object, or a
// panel's working object or fill) into the slot with a thumbnail; an apply loads the slot into
// the panel that edits it.
struct ImageFillRecord;
void StoreObjectAsClipArtShader(HWND window, int slot);
void StoreImagePanelAsClipArtShader(HWND window, int slot);
void CopyClipArtShaderSlot(int target);
void ApplyClipArtShader(int slot);
// fromCanvas 1: the canvas's dragged object; 0: the shape panel's working object.
void StoreShapeAsShader(HWND window, int slot, int fromCanvas);
void CopyShapeShaderSlot(int target);
void ApplyShapeShader(int slot);
void StoreVideoObjectAsShader(HWND window, int slot);
void StoreVideoPanelAsShader(int slot);
void CopyVideoShaderSlot(int target);
void ApplyVideoShader(int slot);
void StoreBackgroundPanelAsShader(HWND window, int slot);
void CopyBackgroundShaderSlot(int target);
void ApplyBackgroundShader(int slot);
void StoreTextureAsShader(HWND window, int slot, const ImageFillRecord *fill);
void CopyTextureShaderSlot(int target);
void ApplyTextureShader(int slot);
// The drops of the strips onto their own cells (the cell under the last release), choosing
// among the stores and the copy; the visible cells are redrawn after a store or copy.
void DropOnClipWnd(HWND window);
void DropOnSshdWnd(HWND window);
void DropOnVshdWnd(HWND window);
void DropOnBshdWnd(HWND window);

// ---- Preset library files ------------------------------------------------------------------
// Each kind's current library path back to its default file in the SYS folder (the strips call
// these when they are created).
void SetDefaultClipArtShaderPath();
void SetDefaultColorShaderPath();
void SetDefaultFontShaderPath();
void SetDefaultShapeShaderPath();
void SetDefaultTextureShaderPath();
void SetDefaultBackgroundShaderPath();
void SetDefaultVideoShaderPath();
// count thumbnails of the current library from slot first drawn into the cells (an empty
// library is made first when the file is missing).
void DrawClipArtShaderPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawColorShaderPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawFontShaderPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawShapeShaderPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawTextureShaderPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawBackgroundShaderPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawVideoShaderPage(HWND window, int first, int count, ButtonEntry *cells);
// Writers whose message boxes belong to window; thumbnailBytes is the caller's thumbnail size
// (the slot is placed by the kind's own slot size whatever it says).
void WriteClipArtShaderSized(HWND window, int slot, const ObjectRecord *record, const uint32_t *thumbnail,
                             size_t thumbnailBytes);
void WriteFontShaderSized(HWND window, int slot, const CharAttrRecord *record, const uint32_t *thumbnail,
                          size_t thumbnailBytes);
void WriteShapeShaderSized(HWND window, int slot, const ObjectRecord *record, const uint32_t *thumbnail,
                           size_t thumbnailBytes);
void WriteTextureShaderSized(HWND window, int slot, const ImageFillRecord *record, const uint32_t *thumbnail,
                             size_t thumbnailBytes);
void WriteBackgroundShaderSized(HWND window, int slot, const ImageFillRecord *record, const uint32_t *thumbnail,
                                size_t thumbnailBytes, const int16_t placement[kBackgroundPlacementWords]);
void WriteVideoShaderSized(HWND window, int slot, const ObjectRecord *record, const uint32_t *thumbnail,
                           size_t thumbnailBytes);
// A background slot's placement alone. 1 when read.
int ReadBackgroundShaderPlacement(int slot, int16_t placement[kBackgroundPlacementWords]);
// A shape object fitted into w x h (aspect kept, centred) and drawn over what dc holds.
void DrawShapeObjectPreview(HDC dc, int w, int h, const ObjectRecord *shape);
// The three sound names of a slot's effect set, read from or written to a sound file
// positioned at the slot.
struct EffectSet;
void ReadShaderSoundNames(FILE *sounds, EffectSet *effects);
void WriteShaderSoundNames(FILE *sounds, const EffectSet *effects);

// ---- Preset library commands ---------------------------------------------------------------
// path (256 bytes) := the first "<SYS folder>\Untitled<n>.<extension>", n = 1, 2, ..., that
// names no existing file.
void MakeUntitledLibraryName(char *path, const char *extension);
// New, Open and Save copy of each kind; window owns the dialogs. 1 when the command completed.
int NewClipArtShaderFile(HWND window);
int OpenClipArtShaderFile(HWND window);
int SaveClipArtShaderFileCopy(HWND window);
int NewColorShaderFile(HWND window);
int OpenColorShaderFile(HWND window);
int SaveColorShaderFileCopy(HWND window);
int NewFontShaderFile(HWND window);
int OpenFontShaderFile(HWND window);
int SaveFontShaderFileCopy(HWND window);
int NewShapeShaderFile(HWND window);
int OpenShapeShaderFile(HWND window);
int SaveShapeShaderFileCopy(HWND window);
int NewTextureShaderFile(HWND window);
int OpenTextureShaderFile(HWND window);
int SaveTextureShaderFileCopy(HWND window);
int NewBackgroundShaderFile(HWND window);
int OpenBackgroundShaderFile(HWND window);
int SaveBackgroundShaderFileCopy(HWND window);
int NewVideoShaderFile(HWND window);
int OpenVideoShaderFile(HWND window);
int SaveVideoShaderFileCopy(HWND window);

// ---- Video poster frames -------------------------------------------------------------------
// path (256 bytes) := a fresh "<SYS folder>\VIDEOSTAMP\Vid<hex>.vid" (the folder is made).
void MakeVideoStampPath(char *path);
// The video object's poster picture to or from a poster file. 1 when written / loaded.
int SaveVideoPosterFrame(const char *path, ObjectRecord *video);
int LoadVideoPosterFrame(const char *path, ObjectRecord *video);
// Every poster file a video library names deleted; a fresh copy of a library given poster
// files of its own (1 when the copy could be opened).
void DeleteVideoStampFiles(const char *libraryPath);
int DuplicateVideoStampFiles(const char *libraryPath);

// ---- Effect-picture catalogues -------------------------------------------------------------
void SetDefaultGraphicEffectCatalogPath();
void SetDefaultProgEffectCatalogPath();
// The user catalogue of group base (100 x g) from the document's User<n>.JPG pictures. 1 when
// all 100 slots were written.
int BuildUserEffectCatalog(HWND window, int groupBase);
// Asks, then rebuilds every user catalogue that has at least one picture.
void RebuildUserEffectCatalogs(HWND window);
// count thumbnails of a catalogue from slot first drawn into the cells (built first when
// missing). DrawEffectCatalogPage takes the object in, object out or page-type strip's own.
void DrawGraphicEffectCatalogPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawProgEffectCatalogPage(HWND window, int first, int count, ButtonEntry *cells);
void DrawEffectCatalogPage(HWND strip, int first, int count, ButtonEntry *cells);
// 1 when the effect's slot of the current graphic-effect catalogue holds its own picture.
int IsGraphicEffectAvailable(int effect);
// Open commands: 1 when a readable catalogue was made current.
int OpenGraphicEffectCatalog(HWND window);
int OpenProgEffectCatalog(HWND window);
int OpenObjectInEffectCatalog(HWND window);
int OpenObjectOutEffectCatalog(HWND window);
int OpenPageTypeCatalog(HWND window);

// ---- Files an earlier version wrote ---------------------------------------------------------
// 1 when path holds a default catalogue or preset library whose body is all zeros as the
// empty writer of an earlier version left it (nothing a user stored); such files are rebuilt at
// start-up.
int IsUnfilledDefaultDataFile(const char *path);
