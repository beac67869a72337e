// The document's fixed-size records. Their memory layout is also their file layout: documents,
// play files, preset libraries and the undo history copy these bytes raw, so every size and
// offset below is checked at compile time. Handles inside records are 32-bit handles of movable
// global memory (0 = none); in files they only say whether a block follows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// ---------------------------------------------------------------------------------------------
// Sound slot: one sound attachment.
struct SoundRecord {
    // In an ordinary slot this word is a 0/1 flag. In a page's background sound it holds one of
    // four modes, so 2 and 3 are valid there, and 0 means Stop, not that the name is missing. Code
    // that handles both must know which slot it was given.
    uint16_t loaded; // 1 = a file is set; a page's background sound keeps its BackgroundSoundMode here
    uint16_t spare;
    // Counted in tenths of a second: 25 means 2.5 s. As a signed 16-bit value it ends at 32767, a
    // little under 55 minutes.
    int16_t startDelay; // ticks of 0.1 s
    int16_t repeat;
    int16_t pan;
    int16_t volume;
    int32_t duration;
    int32_t frequency;
    int32_t bufferBytes;
    int32_t length;
    int16_t fadeIn;
    int16_t fadeOut;
    // The handle owns a block outside the record. After a raw copy two records name the same
    // block, and freeing both would release it twice; a copy therefore needs its own string, or
    // must forget the shared name.
    HGLOBAL fileName; // string handle
    uint32_t reader;  // run-time only, cleared by every copy
    uint32_t buffer;  // run-time only, cleared by every copy
};
// Six 16-bit words (12 bytes), four 32-bit values (16), two fades (4), the name handle (4) and two
// run-time words (8) give 44 without padding. That works because a handle is 4 bytes wide; a wider
// handle type would stop the build here instead of silently changing the files.
static_assert(sizeof(SoundRecord) == 44);
static_assert(offsetof(SoundRecord, startDelay) == 4 && offsetof(SoundRecord, duration) == 12);
static_assert(offsetof(SoundRecord, fadeIn) == 28 && offsetof(SoundRecord, fileName) == 32);
static_assert(offsetof(SoundRecord, reader) == 36 && offsetof(SoundRecord, buffer) == 40);

// These values go into SoundRecord::loaded, hence the matching 16-bit type. They are saved with
// the page, so renumbering them would change the meaning of existing documents. Start shares the
// value 1 with the plain "a file is set" flag.
enum BackgroundSoundMode : uint16_t {
    BackgroundSoundStop = 0,
    BackgroundSoundStart = 1,
    BackgroundSoundPause = 2,
    BackgroundSoundResume = 3,
};

// ---------------------------------------------------------------------------------------------
// Effect entries.
struct EffectTrigger {
    // The kind decides which of the other fields carry meaning. With kind 1 the delay is in
    // tenths, so a value of 15 waits 1.5 s.
    int16_t kind;   // 0 none, 1 a time, 2 a key, 3 a clock
    int16_t tenths; // kind 1
    uint32_t startTime;
    uint32_t endTime;
};
static_assert(sizeof(EffectTrigger) == 12);
static_assert(offsetof(EffectTrigger, tenths) == 2 && offsetof(EffectTrigger, startTime) == 4 &&
              offsetof(EffectTrigger, endTime) == 8);

struct EffectDescriptor {
    // The sign separates two numbering spaces, and zero belongs to the built-in side. A test for
    // "code is not 0" would therefore not find the mask effects; the test has to be "greater than
    // 0".
    int16_t code; // <= 0 built-in, > 0 a mask effect
    int16_t speed;
    int16_t step;
    int16_t delay;
    int16_t param;      // +8
    int16_t startValue; // +10
    int16_t endValue;   // +12
    // Seven 16-bit fields end at byte 14 and the sound needs 4-byte alignment, so a gap would
    // exist here anyway. As a named member it can be initialised and does not put undefined
    // padding into a file.
    int16_t reserved14;
    SoundRecord sound;     // +16
    EffectTrigger trigger; // +60
};
static_assert(sizeof(EffectDescriptor) == 72);
static_assert(offsetof(EffectDescriptor, speed) == 2 && offsetof(EffectDescriptor, step) == 4 &&
              offsetof(EffectDescriptor, delay) == 6 && offsetof(EffectDescriptor, param) == 8 &&
              offsetof(EffectDescriptor, startValue) == 10 && offsetof(EffectDescriptor, endValue) == 12);
static_assert(offsetof(EffectDescriptor, sound) == 16 && offsetof(EffectDescriptor, trigger) == 60);

// Close to EffectDescriptor but not interchangeable with it: after the delay comes a repeat count
// in place of the parameter, start and end values. The sound thus lies at 12, not 16, and the
// trigger at 56, not 60, so a pointer to one type must not be used as the other.
struct ActEffectDescriptor {
    int16_t code;
    int16_t speed;
    int16_t step;
    int16_t delay;
    int16_t repeat; // +8
    int16_t reserved10;
    SoundRecord sound;     // +12
    EffectTrigger trigger; // +56
};
static_assert(sizeof(ActEffectDescriptor) == 68);
static_assert(offsetof(ActEffectDescriptor, repeat) == 8 && offsetof(ActEffectDescriptor, sound) == 12 &&
              offsetof(ActEffectDescriptor, trigger) == 56);

// The same set is embedded in characters (+4), objects (+12) and pages (+684). Each set holds
// three sound names, so copying or freeing one of those records has to deal with three string
// handles. The active name, for example, is at 72 + 12 + 32 = 116.
struct EffectSet {
    EffectDescriptor in;
    ActEffectDescriptor active;
    EffectDescriptor out;
};
static_assert(sizeof(EffectSet) == 212);
static_assert(offsetof(EffectSet, active) == 72 && offsetof(EffectSet, out) == 140);
static_assert(offsetof(EffectSet, in.sound) == 16 && offsetof(EffectSet, active.sound) == 84 &&
              offsetof(EffectSet, out.sound) == 156);
static_assert(offsetof(EffectSet, in.sound.fileName) == 48 &&
              offsetof(EffectSet, active.sound.fileName) == 116 &&
              offsetof(EffectSet, out.sound.fileName) == 188);

// ---------------------------------------------------------------------------------------------
// Timing of one page phase.
enum EffectTimingMode : int16_t {
    TimingDefault = 0,
    TimingDefine = 1,
    TimingKeyIn = 2,
    TimingTimer = 3,
};

// The clock or counter a Timer record (or a delay trigger) runs: clocks show the time of day,
// counters count between the start and end times.
enum TimerKindCode : uint16_t {
    // From 944 on the codes come in pairs: the even code counts up and the odd code after it
    // counts down in the same format, such as 946 and 947 for hours and minutes. The four codes
    // before them show the time of day. The numbers are stored in records, so new kinds must not
    // shift them.
    TimerClockHms = 940,
    TimerClockHmsAmPm = 941,
    TimerClockHm = 942,
    TimerClockHmAmPm = 943,
    TimerCountUpHms = 944,
    TimerCountDownHms = 945, // the delay dialog's default
    TimerCountUpHm = 946,
    TimerCountDownHm = 947,
    TimerCountUpMs = 948,
    TimerCountDownMs = 949,
    TimerCountUpS = 950,
    TimerCountDownS = 951, // the clock dialog's default
};

// ---------------------------------------------------------------------------------------------
// Fills.
enum class GradientKind : uint16_t {
    // Records keep the kind as a plain 16-bit word, and an enum class does not convert by itself,
    // so a cast is needed both ways. The cast does not check the range: a word read from a file
    // can hold a value outside 0..5.
    Solid = 0,
    Linear = 1,
    Circular = 2,
    Rect = 3,
    Rounded = 4,
    Ellipse = 5,
};

struct ColorStop {
    int16_t position;     // 0..3600
    // This runs opposite to the usual alpha: alpha is 255 minus this value, so 64 here corresponds
    // to an alpha of 191. A zeroed stop is opaque.
    int16_t transparency; // 0 opaque .. 255 clear
    // Red is in the low byte, so pure red is 0x000000FF. The key colour of ImageFillRecord has the
    // reverse order, where pure red is 0x00FF0000; moving a colour between the two needs red and
    // blue swapped.
    uint32_t color;       // COLORREF, red in the low byte
};
static_assert(sizeof(ColorStop) == 8);
static_assert(offsetof(ColorStop, transparency) == 2 && offsetof(ColorStop, color) == 4);

struct ColorFillRecord {
    uint16_t kind; // a GradientKind value
    int16_t rotation;
    uint16_t reserved;
    // All seven stops are stored whatever the count, which keeps the record at 16 + 7 x 8 = 72
    // bytes. A count above 7 would make a loop read into whatever follows, which in a kind-B shape
    // is the next fill. A valid count is at least 1, so the first stop can be used without a test.
    int16_t stopCount; // 1..7
    int32_t centerX;
    int32_t centerY;
    ColorStop stops[7];
};
static_assert(sizeof(ColorFillRecord) == 72);
static_assert(offsetof(ColorFillRecord, rotation) == 2 && offsetof(ColorFillRecord, stopCount) == 6 &&
              offsetof(ColorFillRecord, centerX) == 8 && offsetof(ColorFillRecord, centerY) == 12 &&
              offsetof(ColorFillRecord, stops) == 16 && offsetof(ColorFillRecord, stops[0].color) == 20);

struct ImageFillRecord {
    int16_t placement; // size mode
    uint16_t flags;    // bit 0 inverts colours
    // This mode decides how trimCode is read: as a trim code for 1, as a key colour for 2.
    // Changing the mode without setting trimCode again would make the old number be taken for
    // something else.
    int16_t trimMode;  // 0 none, 1 trim code, 2 colour key
    int16_t maskPicture;
    uint8_t reserved8[12];
    int32_t cropLeft;
    int32_t cropTop;
    int32_t cropRight;
    int32_t cropBottom;
    uint32_t trimCode; // trim code or key colour 0x00RRGGBB
    int16_t intensity;
    int16_t contrast;
    int16_t hue;
    int16_t saturation;
    int16_t transparency;
    int16_t reserved50;
    // The text is stored in the record itself, not behind a handle, so a raw copy of a picture
    // fill is a complete copy. The longest path is 255 bytes plus its terminating zero.
    char path[256];
};
static_assert(sizeof(ImageFillRecord) == 308);
static_assert(offsetof(ImageFillRecord, flags) == 2 && offsetof(ImageFillRecord, trimMode) == 4 &&
              offsetof(ImageFillRecord, maskPicture) == 6 && offsetof(ImageFillRecord, cropLeft) == 20 &&
              offsetof(ImageFillRecord, cropBottom) == 32 && offsetof(ImageFillRecord, trimCode) == 36 &&
              offsetof(ImageFillRecord, intensity) == 40 && offsetof(ImageFillRecord, saturation) == 46 &&
              offsetof(ImageFillRecord, transparency) == 48 && offsetof(ImageFillRecord, path) == 52);

struct FillSlot {
    // This word tells which member of the union is valid and must change together with it. The two
    // layouts overlap: the colour stops start at byte 16 of the fill, where the picture fill has
    // its reserved and crop fields, so a fill read under the wrong kind yields meaningless values.
    uint16_t fillKind; // 0 colour fill, 1 picture fill
    uint16_t spare;
    union {
        ColorFillRecord color;
        ImageFillRecord image;
        // Covers the larger member, so the slot can be cleared or copied without looking at the
        // kind. Copying just the 72-byte colour member would drop the last 236 bytes of a picture
        // fill, most of its path included.
        uint8_t bytes[308];
    } fill;
};
static_assert(sizeof(FillSlot) == 312);
static_assert(offsetof(FillSlot, fill) == 4);

struct BevelRecord {
    int16_t profile;
    int16_t width;
    int16_t shadeStart;
    int16_t shadeEnd;
    int16_t innerShade;
    int16_t transparencyStart;
    int16_t transparencyEnd;
    int16_t innerTransparency;
    int16_t leftShade;
    int16_t topShade;
    int16_t rightShade;
    int16_t bottomShade;
    int16_t reserved24;
    // Bevel colours are three separate words in the order red, green, blue, not a packed COLORREF.
    // The inner colour lies at 26, 28 and 30 and the edge colour at 34, 36 and 38, with a reserved
    // word in front of each group.
    int16_t innerRed;
    int16_t innerGreen;
    int16_t innerBlue;
    int16_t reserved32;
    int16_t edgeRed;
    int16_t edgeGreen;
    int16_t edgeBlue;
};
static_assert(sizeof(BevelRecord) == 40);
static_assert(offsetof(BevelRecord, shadeStart) == 4 && offsetof(BevelRecord, innerTransparency) == 14 &&
              offsetof(BevelRecord, leftShade) == 16 && offsetof(BevelRecord, bottomShade) == 22 &&
              offsetof(BevelRecord, innerRed) == 26 && offsetof(BevelRecord, innerBlue) == 30 &&
              offsetof(BevelRecord, edgeRed) == 34 && offsetof(BevelRecord, edgeBlue) == 38);

struct ImageObjectParams {
    ImageFillRecord fill;
    BevelRecord bevel; // +308
    int16_t reserved348;
    int16_t frameCount; // +350
    // Zero stands for no limit, so a cleared record repeats for ever. A loop that simply counts up
    // to this value would play nothing in that case; zero has to be handled first.
    int16_t loopCount;  // +352, 0 = endless
    // Milliseconds, unlike the sound and timing fields, which count tenths of a second: 100 here
    // lasts as long as 1 there.
    int16_t frameDelay; // +354, milliseconds
    uint8_t reserved356[24];
};
static_assert(sizeof(ImageObjectParams) == 380);
static_assert(offsetof(ImageObjectParams, bevel) == 308 && offsetof(ImageObjectParams, frameCount) == 350 &&
              offsetof(ImageObjectParams, loopCount) == 352 &&
              offsetof(ImageObjectParams, frameDelay) == 354);

// ---------------------------------------------------------------------------------------------
// Shapes.
struct ShapePart {
    // Everything except 1 and 2 is drawn as an ellipse, so a zeroed type is an ellipse too and not
    // an empty part.
    int16_t type; // 1 rectangle, 2 rounded rectangle, else ellipse
    int16_t combine;
    int16_t wRound;
    int16_t hRound;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(ShapePart) == 24);
static_assert(offsetof(ShapePart, left) == 8 && offsetof(ShapePart, bottom) == 20);

struct ShapePoint {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(ShapePoint) == 8);

// Kind-B instances hold 19 points and their first colour fill right behind them.
struct ShapeTailB {
    // The 19 points take 152 bytes and the fill 72, together 224, the same as kind A's 28 points.
    // Both kinds therefore fit one instance size, but the fill occupies the bytes of kind A's
    // points 20 to 28: writing a twentieth point into a kind-B shape destroys its first fill.
    ShapePoint points[19];
    ColorFillRecord fill1;
};
static_assert(sizeof(ShapeTailB) == 224);

// The instance as stored in a shape object from +452; kind A's size (468 bytes).
struct ShapeInstance {
    int16_t reserved0;
    int16_t ID;
    int16_t opr[12];
    ShapePart parts[8];
    int16_t type9;
    int16_t combine9;
    int16_t totShape;
    int16_t fillMode;
    int32_t pointCounts[4];
    // Nothing inside the instance says which layout applies; for an object it follows from the
    // kind, 3000 for A and 3001 for B. Choose the member before touching any point after the
    // nineteenth.
    union {
        ShapePoint points[28]; // kind A
        ShapeTailB kindB;
    } tail;
};
static_assert(sizeof(ShapeInstance) == 468);
static_assert(offsetof(ShapeInstance, ID) == 2 && offsetof(ShapeInstance, opr) == 4 &&
              offsetof(ShapeInstance, parts) == 28 && offsetof(ShapeInstance, type9) == 220 &&
              offsetof(ShapeInstance, combine9) == 222 && offsetof(ShapeInstance, totShape) == 224 &&
              offsetof(ShapeInstance, fillMode) == 226 && offsetof(ShapeInstance, pointCounts) == 228 &&
              offsetof(ShapeInstance, tail) == 244 && offsetof(ShapeInstance, tail.kindB.fill1) == 396);

// A shape definition as compiled into a shape set slot: the design space, the default size
// and four adjust handles (268 bytes), then the drawing half laid out as an instance. Kind A
// uses all 736 bytes; kind B's record is 664 bytes (its body ends after 19 points), so the
// bytes past that are not part of a kind-B definition.
struct ShapeAdjustLink {
    // The offset by one keeps 0 free for an empty link while still reaching the first part and the
    // first point. Target -3 is parts[2] and target 4 is points[3], so the sign must be tested
    // before an index is computed.
    int16_t target;   // < 0 part (-target - 1), > 0 point (target - 1), 0 empty
    // The selector is read according to the sign of target. Target -3 with selector -4 moves the
    // bottom of parts[2]; target 4 with selector 2 moves the y of points[3].
    int16_t selector; // part: -1 left, -2 top, -3 right, -4 bottom; point: 1 x, 2 y
    int16_t factor;
    int16_t unused;
};
static_assert(sizeof(ShapeAdjustLink) == 8);

struct ShapeAdjustHandle {
    int16_t adjIdx;
    int16_t adjXY;
    int16_t adjMin;
    int16_t adjMax;
    ShapeAdjustLink links[7];
};
static_assert(sizeof(ShapeAdjustHandle) == 64);

struct ShapeDefinition {
    int16_t orgW;
    int16_t orgH;
    int16_t defW;
    int16_t defH;
    int16_t totAdjust;
    int16_t reserved;
    ShapeAdjustHandle handles[4];
    // The body has the type of a full instance for both kinds, but a kind-B definition ends after
    // its points. Its tail.kindB.fill1 is not part of the definition, so a shape made from one
    // must get its first fill from elsewhere.
    ShapeInstance body; // reserved word at 268, ID at 270
};
static_assert(sizeof(ShapeDefinition) == 736);
static_assert(offsetof(ShapeDefinition, handles) == 12 && offsetof(ShapeDefinition, body) == 268 &&
              offsetof(ShapeDefinition, body.ID) == 270 && offsetof(ShapeDefinition, body.opr) == 272 &&
              offsetof(ShapeDefinition, body.parts) == 296 && offsetof(ShapeDefinition, body.type9) == 488 &&
              offsetof(ShapeDefinition, body.pointCounts) == 496 && offsetof(ShapeDefinition, body.tail) == 512);
constexpr size_t kShapeDefinitionBytesA = 736;
// 268 bytes of header and handles, 244 up to the points and 19 x 8 = 152 for the points make 664.
// Kind A has 28 x 8 = 224 bytes of points and ends at 736; the difference of 72 is one colour
// fill. Stepping through definitions with the wrong size would misread the records that follow.
constexpr size_t kShapeDefinitionBytesB = 664;
constexpr int kShapePointsA = 28;
constexpr int kShapePointsB = 19;

// Object bytes 452..991 of a shape: the instance with its colour fills.
struct ShapeObjectData {
    ShapeInstance instance;
    // This starts at object byte 452 + 468 = 920. Kind B's first fill is at 848 and is 72 bytes
    // long, so its two fills lie back to back. Kind A has points in those bytes, and code that
    // wants its colour must come here.
    ColorFillRecord fill2; // kind A's only fill, kind B's second
};
static_assert(sizeof(ShapeObjectData) == 540);

// ---------------------------------------------------------------------------------------------
// Video objects (object bytes 452..991).
struct VideoBlock {
    uint16_t word0;
    uint16_t word1;
    uint32_t state; // VideoClipState
    uint32_t ownerWindow;
    int32_t posterTime;
    uint16_t posterWidth;
    uint16_t posterHeight;
    // The picture is a separate block, so a raw copy of the object shares it. A deep copy needs a
    // block of its own before either object is released.
    HGLOBAL poster; // block holding an ImageRecord
    uint32_t spareInterface;
    uint32_t graph;
    uint32_t mediaControl;
    uint32_t mediaEvent;
    uint32_t mediaPosition;
    uint32_t videoWindow;
};
static_assert(sizeof(VideoBlock) == 48);

struct VideoObjectData {
    // Pads the path to object byte 452 + 52 = 504, where an image object's path also lies. A link
    // block keeps its path at the same offset, so the three records agree on this place and none
    // of them can move it alone.
    uint8_t reserved452[52];
    char path[256];   // object +504
    VideoBlock block; // object +760
    uint32_t previewMarker;
    uint32_t previewButtonState;
    uint8_t reserved816[176];
};
static_assert(sizeof(VideoObjectData) == 540);

// ---------------------------------------------------------------------------------------------
// Click actions.
enum LinkAction : int16_t {
    // The action determines what the up part's hObj means: only the program action (5) and the
    // sound action (7) own a block there. Changing the action word alone does not release or
    // create that block, so the two must be updated together.
    LinkNone = 0,
    LinkNextPage = 1,
    LinkGotoPage = 2,
    LinkPlayObject = 3,
    LinkExit = 4,
    LinkExternalProgram = 5,
    LinkGroup = 6,
    LinkSound = 7,
};

struct LinkStatePart {
    int16_t dType;
    int16_t dDraw;
    uint8_t grpStart;
    uint8_t grpEnd;
    uint8_t grpHop;
    uint8_t spare;
    SoundRecord sound; // +8
    int32_t moveX;     // +52
    int32_t moveY;     // +56
    // Ownership depends on the part. In the focus and reserved parts the block belongs to this
    // record. In the down part it refers to another object of the page, so it must not be freed
    // here, and after a chain is copied it must be pointed at the new object. In its converted
    // form it is a chain position: 3 means the third object.
    HGLOBAL block;     // +60; in the down part the followed object
};
static_assert(sizeof(LinkStatePart) == 64);
static_assert(offsetof(LinkStatePart, grpStart) == 4 && offsetof(LinkStatePart, grpHop) == 6 &&
              offsetof(LinkStatePart, sound) == 8 && offsetof(LinkStatePart, moveX) == 52 &&
              offsetof(LinkStatePart, moveY) == 56 && offsetof(LinkStatePart, block) == 60);

struct LinkUpPart {
    int16_t uType; // LinkAction
    int16_t grp;
    uint8_t cmd;
    uint8_t visib;
    uint8_t Dir;
    uint8_t DirVal;
    int32_t pageNum;
    int32_t Total;
    // A raw copy of the link record shares this block. An independent copy needs a new block, and
    // for a sound action also a new name string, since the block holds a SoundRecord with its own
    // handle.
    HGLOBAL hObj; // owned LinkBlock of the program and sound actions
};
static_assert(sizeof(LinkUpPart) == 20);

// Three parts of 64 bytes and the 20-byte up part give 212, by coincidence the size of an
// EffectSet. In an object the two lie next to each other, at 12 and 224, so a size check would not
// notice if one were copied over the other.
struct ObjectLinkRecord {
    LinkStatePart focus;
    LinkStatePart reserved;
    LinkStatePart down;
    LinkUpPart up;
};
static_assert(sizeof(ObjectLinkRecord) == 212);
static_assert(offsetof(ObjectLinkRecord, reserved) == 64 && offsetof(ObjectLinkRecord, down) == 128 &&
              offsetof(ObjectLinkRecord, up) == 192);
static_assert(offsetof(ObjectLinkRecord, focus.sound) == 8 &&
              offsetof(ObjectLinkRecord, reserved.sound) == 72 &&
              offsetof(ObjectLinkRecord, down.sound) == 136 && offsetof(ObjectLinkRecord, down.block) == 188);
static_assert(offsetof(ObjectLinkRecord, up.grp) == 194 && offsetof(ObjectLinkRecord, up.cmd) == 196 &&
              offsetof(ObjectLinkRecord, up.DirVal) == 199 && offsetof(ObjectLinkRecord, up.pageNum) == 200 &&
              offsetof(ObjectLinkRecord, up.Total) == 204 && offsetof(ObjectLinkRecord, up.hObj) == 208);
static_assert(offsetof(LinkStatePart, dDraw) == 2 && offsetof(LinkStatePart, grpEnd) == 5 &&
              offsetof(LinkStatePart, spare) == 7);
static_assert(offsetof(ObjectLinkRecord, focus.block) == 60 &&
              offsetof(ObjectLinkRecord, reserved.block) == 124 &&
              offsetof(ObjectLinkRecord, down.grpStart) == 132 &&
              offsetof(ObjectLinkRecord, down.grpHop) == 134 &&
              offsetof(ObjectLinkRecord, down.moveX) == 180 && offsetof(ObjectLinkRecord, down.moveY) == 184);
static_assert(offsetof(ObjectLinkRecord, up.uType) == 192 && offsetof(ObjectLinkRecord, up.visib) == 197 &&
              offsetof(ObjectLinkRecord, up.Dir) == 198);

enum : uint16_t {
    LinkBlockProgram = 6000,
    LinkBlockSound = 7000,
};

// The 1000-byte block owned by a program or sound action; laid out like an object record.
struct LinkBlock {
    uint8_t reserved0[6];
    uint16_t kind; // +6
    uint8_t reserved8[20];
    SoundRecord sound; // +28
    uint8_t reserved72[432];
    char path[256]; // +504
    uint8_t reserved760[240];
};
static_assert(sizeof(LinkBlock) == 1000);
static_assert(offsetof(LinkBlock, kind) == 6 && offsetof(LinkBlock, sound) == 28 &&
              offsetof(LinkBlock, sound.fileName) == 60 && offsetof(LinkBlock, path) == 504);

// ---------------------------------------------------------------------------------------------
// Characters.

// Bytes 228..1247 of a character record: font, format words and the three fills. Timing
// records keep the same bytes as the look of a clock display.
struct CharFormat {
    LOGFONTA font;
    uint16_t formatWords[11]; // record +288; word 5 (+298) is 2 by default
    uint16_t reserved310;
    FillSlot face;   // record +312
    FillSlot edge;   // record +624
    FillSlot shadow; // record +936
};
static_assert(sizeof(CharFormat) == 1020);

struct CharAttrRecord {
    uint8_t reserved0[4];
    EffectSet effects;      // +4
    int16_t cellMetrics[6]; // +216
    CharFormat format;      // +228
    uint16_t cellWidth;     // +1248
    uint16_t cellHeight;
    uint16_t charFlags; // bit 0 selected
    // A single-byte character is below 256. A double-byte one with lead 0x82 and trail 0xA0 is
    // 0x82A0, or 130 x 256 + 160 = 33440, which fits an unsigned word but would be negative in a
    // signed one.
    uint16_t charCode;  // double-byte: lead x 256 + trail
    // Links to the next character of the same text; 0 ends the chain. A raw copy also takes over
    // this link, so it has to be set again before the copy joins another chain.
    HGLOBAL next;       // +1256
};
static_assert(sizeof(CharAttrRecord) == 1260);
static_assert(
    offsetof(CharAttrRecord, effects) == 4 && offsetof(CharAttrRecord, cellMetrics) == 216 &&
    offsetof(CharAttrRecord, format) == 228 && offsetof(CharAttrRecord, format.font.lfFaceName) == 256 &&
    offsetof(CharAttrRecord, format.formatWords) == 288 &&
    offsetof(CharAttrRecord, format.formatWords[5]) == 298 &&
    offsetof(CharAttrRecord, format.reserved310) == 310 && offsetof(CharAttrRecord, format.face) == 312 &&
    offsetof(CharAttrRecord, format.face.fill) == 316 &&
    offsetof(CharAttrRecord, format.face.fill.color.stops[0].color) == 336 &&
    offsetof(CharAttrRecord, format.edge) == 624 && offsetof(CharAttrRecord, format.edge.fill) == 628 &&
    offsetof(CharAttrRecord, format.shadow) == 936 && offsetof(CharAttrRecord, format.shadow.fill) == 940 &&
    offsetof(CharAttrRecord, cellWidth) == 1248 && offsetof(CharAttrRecord, cellHeight) == 1250 &&
    offsetof(CharAttrRecord, charFlags) == 1252 && offsetof(CharAttrRecord, charCode) == 1254 &&
    offsetof(CharAttrRecord, next) == 1256);

struct EffectTimingRecord {
    int16_t mode;  // EffectTimingMode
    // The meaning follows the mode. With TimingDefine a value of 25 is 2.5 s; with a timer the
    // same word is not a duration, so it must be set anew when the mode changes.
    int16_t value; // defined time in tenths, or clock separator / timer kind
    uint8_t startTime[4];
    uint8_t endTime[4];
    uint16_t show;
    uint16_t kind;
    int16_t x;
    int16_t y;
    // Holds no handles, and neither does the rest of the timing record, so a raw copy is complete
    // and nothing has to be released. At 1020 bytes it makes up nearly all of the 1040.
    CharFormat displayFormat; // +20
};
static_assert(sizeof(EffectTimingRecord) == 1040);
static_assert(offsetof(EffectTimingRecord, value) == 2 && offsetof(EffectTimingRecord, startTime) == 4 &&
              offsetof(EffectTimingRecord, endTime) == 8 && offsetof(EffectTimingRecord, show) == 12 &&
              offsetof(EffectTimingRecord, kind) == 14 && offsetof(EffectTimingRecord, x) == 16 &&
              offsetof(EffectTimingRecord, y) == 18 && offsetof(EffectTimingRecord, displayFormat) == 20);

// ---------------------------------------------------------------------------------------------
// Objects.
enum ObjectKind : int16_t {
    // The kind selects the member of ObjectRecord::data: image for 2000, shape for both 3000 and
    // 3001, video for 5000. Code that tests for a shape has to accept both values.
    ObjectText = 1000,
    ObjectImage = 2000,
    ObjectShapeA = 3000,
    ObjectShapeB = 3001,
    ObjectVideo = 5000,
};

// Independent bits that are combined: selected and locked is 0x0005. Test them with a mask, not
// with equality. The comparison of two objects leaves this word out, so a mere change of selection
// does not count as a difference.
enum ObjectFlags : uint16_t {
    ObjectSelected = 0x0001,
    ObjectHidden = 0x0002,
    ObjectLocked = 0x0004,
    ObjectFollowed = 0x0200,
};

struct ObjectRecord {
    uint16_t flags;     // ObjectFlags
    // Bit 0 is taken by "no group", which leaves bits 1 to 15 for groups. An object in groups 1
    // and 3 has 0x0002 + 0x0008 = 0x000A. Zero is neither a group nor the "no group" value.
    uint16_t groupMask; // 1 = no group; bit n = group n
    uint16_t drawMode;
    int16_t kind; // ObjectKind
    uint8_t reserved8[4];
    EffectSet effects;     // +12
    ObjectLinkRecord link; // +224
    int16_t x;             // +436
    int16_t y;
    int16_t width;
    // A text keeps just the part above the baseline here; the part below is in descent. Code that
    // needs the full extent of an object of unknown kind must treat text separately.
    int16_t height; // TEXT: ascent
    int16_t descent;
    int16_t alignment; // TEXT: 0 none, 1 left, 2 centre, 3 right
    int16_t anchorX;
    int16_t reserved450;
    union {
        // Spans the largest members, shape and video, so the data can be copied without regard to
        // the kind. An image uses 380 of the 540 bytes. The bytes can include a poster handle,
        // which a raw copy would share.
        uint8_t bytes[540];
        ImageObjectParams image;
        ShapeObjectData shape;
        VideoObjectData video;
    } data;            // +452
    HGLOBAL firstChar; // +992
    // Belongs to the chain, not to the object's content: releasing an object's data does not
    // release the objects behind it. Read this link before freeing the record when walking a
    // chain.
    HGLOBAL next;      // +996
};
static_assert(sizeof(ObjectRecord) == 1000);
static_assert(offsetof(ObjectRecord, groupMask) == 2 && offsetof(ObjectRecord, drawMode) == 4 &&
              offsetof(ObjectRecord, kind) == 6 && offsetof(ObjectRecord, effects) == 12 &&
              offsetof(ObjectRecord, link) == 224 && offsetof(ObjectRecord, link.down.block) == 412 &&
              offsetof(ObjectRecord, link.up.uType) == 416 && offsetof(ObjectRecord, link.up.hObj) == 432 &&
              offsetof(ObjectRecord, x) == 436 && offsetof(ObjectRecord, y) == 438 &&
              offsetof(ObjectRecord, width) == 440 && offsetof(ObjectRecord, height) == 442 &&
              offsetof(ObjectRecord, descent) == 444 && offsetof(ObjectRecord, alignment) == 446 &&
              offsetof(ObjectRecord, anchorX) == 448 && offsetof(ObjectRecord, data) == 452 &&
              offsetof(ObjectRecord, firstChar) == 992 && offsetof(ObjectRecord, next) == 996);
static_assert(offsetof(ObjectRecord, data.image.fill.path) == 504 &&
              offsetof(ObjectRecord, data.image.bevel) == 760 &&
              offsetof(ObjectRecord, data.image.frameCount) == 802);
static_assert(offsetof(ObjectRecord, data.shape.instance.tail.kindB.fill1) == 848 &&
              offsetof(ObjectRecord, data.shape.fill2) == 920);
static_assert(offsetof(ObjectRecord, data.video.path) == 504 &&
              offsetof(ObjectRecord, data.video.block) == 760 &&
              offsetof(ObjectRecord, data.video.block.state) == 764 &&
              offsetof(ObjectRecord, data.video.block.ownerWindow) == 768 &&
              offsetof(ObjectRecord, data.video.block.posterTime) == 772 &&
              offsetof(ObjectRecord, data.video.block.posterWidth) == 776 &&
              offsetof(ObjectRecord, data.video.block.posterHeight) == 778 &&
              offsetof(ObjectRecord, data.video.block.poster) == 780 &&
              offsetof(ObjectRecord, data.video.block.spareInterface) == 784 &&
              offsetof(ObjectRecord, data.video.block.graph) == 788 &&
              offsetof(ObjectRecord, data.video.block.mediaControl) == 792 &&
              offsetof(ObjectRecord, data.video.block.mediaEvent) == 796 &&
              offsetof(ObjectRecord, data.video.block.mediaPosition) == 800 &&
              offsetof(ObjectRecord, data.video.block.videoWindow) == 804 &&
              offsetof(ObjectRecord, data.video.previewMarker) == 808 &&
              offsetof(ObjectRecord, data.video.previewButtonState) == 812);

// ---------------------------------------------------------------------------------------------
// Pages.
struct PageRecord {
    uint16_t animationWord;
    uint16_t pageKind; // 1 = animation page
    uint16_t flowMode;
    uint16_t flowJumpPage;
    uint16_t flowRepeat;
    uint16_t flowPageNumber;
    uint8_t reserved12[4];
    uint16_t attr16;
    int16_t alignLine1;
    int16_t alignLine2;
    int16_t alignLine3;
    uint16_t attr24;
    uint16_t viewGridMode; // 0 Hide, 1 Box, 2 Grid, 3 Box & Grid
    int16_t gridX;
    int16_t gridY;
    // The two special values are on either side of 32768, so they must be compared as unsigned:
    // read as a signed word, 32769 becomes -32767 and no longer matches. Other values are extra
    // pixels, with 0 adding none.
    uint16_t lineSpacing; // 32769 single, 32767 double, else extra pixels
    uint16_t attr34;
    uint16_t attr36;
    uint16_t attr38;
    uint8_t reserved40[12];
    uint16_t attr52;
    uint16_t attr54;
    int16_t backgroundX; // +56: placement of the background picture
    int16_t backgroundY;
    int16_t backgroundWidth;
    int16_t backgroundHeight;
    ImageFillRecord background;    // +64
    SoundRecord backgroundSound;   // +372
    // A fixed 256-byte text beside the string handle in backgroundSound. It travels with a raw
    // copy of the page, while the handle refers to a separate block.
    char backgroundSoundName[256]; // +416
    // Head of a chain that the page owns. With the animation path, the thumbnail and the effect
    // sounds it makes a raw page copy dependent on the original: freeing one leaves the other with
    // dead handles.
    HGLOBAL objectHead;            // +672
    HGLOBAL animationPath;         // +676, string handle
    HGLOBAL thumbnail;             // +680, 98 x 74 32-bit pixels
    EffectSet effects;             // +684
    // The order is the same as in EffectSet, so index 0, 1 and 2 go with in, active and out. Each
    // record is 1040 bytes: entry 2 is at 896 + 2 x 1040 = 2976, and the array ends exactly at the
    // page size of 4016.
    EffectTimingRecord timing[3];  // +896 in, +1936 active, +2976 out
};
static_assert(sizeof(PageRecord) == 4016);
static_assert(offsetof(PageRecord, pageKind) == 2 && offsetof(PageRecord, flowMode) == 4 &&
              offsetof(PageRecord, flowJumpPage) == 6 && offsetof(PageRecord, flowRepeat) == 8 &&
              offsetof(PageRecord, flowPageNumber) == 10 && offsetof(PageRecord, attr16) == 16 &&
              offsetof(PageRecord, alignLine1) == 18 && offsetof(PageRecord, alignLine3) == 22 &&
              offsetof(PageRecord, viewGridMode) == 26 && offsetof(PageRecord, gridX) == 28 &&
              offsetof(PageRecord, gridY) == 30 && offsetof(PageRecord, lineSpacing) == 32 &&
              offsetof(PageRecord, attr36) == 36 && offsetof(PageRecord, attr38) == 38 &&
              offsetof(PageRecord, attr52) == 52 && offsetof(PageRecord, backgroundX) == 56 &&
              offsetof(PageRecord, backgroundHeight) == 62 && offsetof(PageRecord, background) == 64 &&
              offsetof(PageRecord, background.path) == 116 && offsetof(PageRecord, backgroundSound) == 372 &&
              offsetof(PageRecord, backgroundSound.fileName) == 404 &&
              offsetof(PageRecord, backgroundSoundName) == 416 && offsetof(PageRecord, objectHead) == 672 &&
              offsetof(PageRecord, animationPath) == 676 && offsetof(PageRecord, thumbnail) == 680 &&
              offsetof(PageRecord, effects) == 684 && offsetof(PageRecord, effects.active) == 756 &&
              offsetof(PageRecord, effects.out) == 824 && offsetof(PageRecord, timing[0]) == 896 &&
              offsetof(PageRecord, timing[1]) == 1936 && offsetof(PageRecord, timing[2]) == 2976);

constexpr int kThumbnailWidth = 98;
constexpr int kThumbnailHeight = 74;
// One row is 98 x 4 = 392 bytes, and 74 rows give 29008. Blocks of this size are saved with pages,
// so changing the dimensions also changes the file format.
constexpr size_t kThumbnailBytes = kThumbnailWidth * kThumbnailHeight * 4; // 29008

struct DocPlaySettings {
    uint32_t firstPage;
    uint32_t lastPage;
    EffectTimingRecord defaultTiming[3]; // +8, +1048, +2088
    // Filled from the document settings with the middle two crossed: playWord30 goes to entry 2
    // and playWord32 to entry 1. Copying the eight bytes in one piece would exchange them.
    uint16_t playWords[4];               // +3128
    uint8_t reserved3136[8];
    uint16_t repeatCount; // +3144
    uint16_t repeatParam; // +3146
    uint8_t reserved3148[8];
};
static_assert(sizeof(DocPlaySettings) == 3156);
static_assert(offsetof(DocPlaySettings, defaultTiming[0]) == 8 &&
              offsetof(DocPlaySettings, defaultTiming[1]) == 1048 &&
              offsetof(DocPlaySettings, defaultTiming[2]) == 2088 &&
              offsetof(DocPlaySettings, playWords) == 3128 &&
              offsetof(DocPlaySettings, repeatCount) == 3144 &&
              offsetof(DocPlaySettings, repeatParam) == 3146);

// ---------------------------------------------------------------------------------------------
// Document settings: the open document's (written into documents) and the configuration's
// document part, which new documents start from.
struct DocSettingsRecord {
    uint16_t textRightToLeft;
    uint16_t option2; // no reader
    int16_t textStartX;
    int16_t textStartY;
    uint16_t currentPage;
    uint8_t reserved10[2];
    // Stored reversed: a scroll value of 30 is kept as 70, and the same subtraction gives it back.
    // The word is unsigned, so a scroll value above 100 would wrap, 101 becoming 65535.
    uint16_t animationPanelValue; // 100 minus the panel's scroll value
    uint8_t reserved14[10];
    uint16_t option24;   // no reader
    uint16_t option26;   // no reader
    uint16_t playWord28; // copied to DocPlaySettings.playWords[0]
    uint16_t playWord30; // playWords[2]
    uint16_t playWord32; // playWords[1]
    uint16_t playWord34; // playWords[3]
    uint16_t option36;
    uint16_t option38;
    uint8_t reserved40[16];
    // A complete page record, so its handles follow the same ownership rules as any page's. The
    // default effects are at 56 + 684 = 740 and the first default timing at 56 + 896 = 952 of the
    // settings; any change to PageRecord moves the folders behind it.
    PageRecord defaultPage;     // +56: its effect set is the document's default set
    char editFolder[256];       // +4072
    char backgroundFolder[256]; // +4328
    char clipartFolder[256];    // +4584
    char textureFolder[256];    // +4840
    char soundFolder[256];      // +5096
    char videoFolder[256];      // +5352
    char effectsFolder[256];    // +5608
    uint8_t reserved5864[256];
};
static_assert(sizeof(DocSettingsRecord) == 6120);
static_assert(offsetof(DocSettingsRecord, textStartX) == 4 && offsetof(DocSettingsRecord, currentPage) == 8 &&
              offsetof(DocSettingsRecord, animationPanelValue) == 12 &&
              offsetof(DocSettingsRecord, option24) == 24 && offsetof(DocSettingsRecord, playWord28) == 28 &&
              offsetof(DocSettingsRecord, playWord34) == 34 && offsetof(DocSettingsRecord, option38) == 38 &&
              offsetof(DocSettingsRecord, defaultPage) == 56 &&
              offsetof(DocSettingsRecord, defaultPage.effects) == 740 &&
              offsetof(DocSettingsRecord, defaultPage.timing[0]) == 952 &&
              offsetof(DocSettingsRecord, defaultPage.timing[1]) == 1992 &&
              offsetof(DocSettingsRecord, defaultPage.timing[2]) == 3032);
static_assert(offsetof(DocSettingsRecord, editFolder) == 4072 &&
              offsetof(DocSettingsRecord, backgroundFolder) == 4328 &&
              offsetof(DocSettingsRecord, clipartFolder) == 4584 &&
              offsetof(DocSettingsRecord, textureFolder) == 4840 &&
              offsetof(DocSettingsRecord, soundFolder) == 5096 &&
              offsetof(DocSettingsRecord, videoFolder) == 5352 &&
              offsetof(DocSettingsRecord, effectsFolder) == 5608 &&
              offsetof(DocSettingsRecord, reserved5864) == 5864);

// The program configuration, as SYS\KELMORA.CFG holds it after its banner.
struct ProgramConfigRecord {
    uint8_t reserved0[16];
    uint16_t serialOn;      // +16: 1 = the port is opened
    uint16_t serialAddress; // I/O address
    uint16_t serialIrq;
    // The highest rate, 38400, is above the signed 16-bit limit of 32767, so this must be read as
    // unsigned.
    uint16_t serialBaud;     // 1200 .. 38400
    uint16_t serialParity;   // 0 none, 1 odd, 2 even
    uint16_t serialDataBits; // 7 or 8
    uint16_t serialStopBits; // 1 or 2
    uint8_t reserved30[98];
    // Same type as the open document's settings, so a new document can start from these bytes. Any
    // growth of DocSettingsRecord also changes the size of the configuration file, 128 + 6120 =
    // 6248.
    DocSettingsRecord document; // +128
};
static_assert(sizeof(ProgramConfigRecord) == 6248);
static_assert(offsetof(ProgramConfigRecord, serialOn) == 16 &&
              offsetof(ProgramConfigRecord, serialAddress) == 18 &&
              offsetof(ProgramConfigRecord, serialIrq) == 20 &&
              offsetof(ProgramConfigRecord, serialBaud) == 22 &&
              offsetof(ProgramConfigRecord, serialParity) == 24 &&
              offsetof(ProgramConfigRecord, serialDataBits) == 26 &&
              offsetof(ProgramConfigRecord, serialStopBits) == 28 &&
              offsetof(ProgramConfigRecord, document) == 128);

// ---------------------------------------------------------------------------------------------
// The header that starts edit and animation documents, playback dumps and SYS\System.PSI.
struct DocFileHeader {
    char product[16];
    // A set of bits: a password-protected animation file has 256 + 16 = 272. Comparing the whole
    // word with one of the values would miss such a file.
    uint16_t flags; // 256 password protected, 16 animation file
    uint16_t versionMajor;
    uint16_t versionMinor;
    uint16_t packageFlag;
    uint32_t pageCount;
    uint16_t colorDepth;
    uint16_t playScreenWidth; // +30: 0 = the present width
    // Signed so that a negative value can ask for centring; 0 is a real position at the left edge.
    int16_t playWindowX;      // negative = centred
    int16_t playWindowY;
    uint16_t width;                // +36: page width, or the play window's
    uint16_t height;               // +38
    uint16_t playBackgroundWindow; // +40: 1 = a black full-screen window behind play
    uint8_t playSettings[10];
    char password[8]; // +52
    uint8_t unused[256];
};
static_assert(sizeof(DocFileHeader) == 316);
static_assert(offsetof(DocFileHeader, flags) == 16 && offsetof(DocFileHeader, versionMajor) == 18 &&
              offsetof(DocFileHeader, packageFlag) == 22 && offsetof(DocFileHeader, pageCount) == 24 &&
              offsetof(DocFileHeader, colorDepth) == 28 && offsetof(DocFileHeader, playScreenWidth) == 30 &&
              offsetof(DocFileHeader, playWindowX) == 32 && offsetof(DocFileHeader, playWindowY) == 34 &&
              offsetof(DocFileHeader, width) == 36 && offsetof(DocFileHeader, height) == 38 &&
              offsetof(DocFileHeader, playBackgroundWindow) == 40 &&
              offsetof(DocFileHeader, password) == 52 && offsetof(DocFileHeader, unused) == 60);

// ---------------------------------------------------------------------------------------------
// Page store.
struct PageList {
    HGLOBAL head;
    HGLOBAL tail;
    // Handle of the node that index counts to. The two must move together on each selection,
    // insertion and deletion, otherwise the number and the page no longer agree.
    HGLOBAL current;
    // The number of nodes, a fresh blank tail page included. PageListCount leaves such a tail out,
    // so with three nodes and an untouched last page it gives 2 while this field stays 3.
    uint32_t count;
    uint32_t index; // 1-based, 0 when empty
};
static_assert(sizeof(PageList) == 20);
static_assert(offsetof(PageList, current) == 8 && offsetof(PageList, count) == 12 &&
              offsetof(PageList, index) == 16);

struct PageListNode {
    HGLOBAL prev;
    HGLOBAL next;
    // The page lies inside the node, 8 bytes from its start, so freeing a node's block does not
    // free what the page's handles refer to; the page contents have to be released first.
    PageRecord page;
};
static_assert(sizeof(PageListNode) == 4024);
static_assert(offsetof(PageListNode, next) == 4 && offsetof(PageListNode, page) == 8);

// ---------------------------------------------------------------------------------------------
// Play-sequence and group lists.
struct SolListNode {
    // Links run forward only. The list's tail makes appending quick, but removing the last node
    // means walking from the head to find the one before it.
    HGLOBAL next;
    uint32_t number;
    HGLOBAL object;
};
static_assert(sizeof(SolListNode) == 12);
static_assert(offsetof(SolListNode, number) == 4 && offsetof(SolListNode, object) == 8);

struct SolList {
    HGLOBAL head;
    HGLOBAL tail;
    uint32_t count;
    uint32_t running; // running number while numbering
};

// The same head, tail and count as SolList, without the running number. When the list becomes
// empty, head and tail both have to be cleared, or an append would link to a released node.
struct GroupList {
    HGLOBAL head;
    HGLOBAL tail;
    uint32_t count;
};
