// Page blocks of the playback dump: the index entry and page record of each prepared page,
// and the object block with its play list, objects, characters and posters.
//
// Written records are copies: every handle that announces data is written as 1, every other
// as 0, and the followed object as its chain position, so a page gives the same bytes each
// time. A read record's handles are the writer's markers; each is replaced at once by a new
// block or 0.
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "core/shell/message_table.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "playout/packages.h"
#include "playout/playout.h"

namespace {

constexpr char kObjectLine[] = "Object";
constexpr char kCharLine[] = "CHAR";
constexpr char kEndMark[] = "Object\nNo\n";
// Longer lines are not lines of a dump.
constexpr size_t kLineBytes = 64;

// Play-file mode for the duration of a read or write: the link streams leave out the followed
// object's block.
struct PlayFileMode {
    int saved = BulkTransferFlag;
    PlayFileMode() { BulkTransferFlag = 1; }
    ~PlayFileMode() { BulkTransferFlag = saved; }
    PlayFileMode(const PlayFileMode &) = delete;
    PlayFileMode &operator=(const PlayFileMode &) = delete;
};

bool Put(FILE *stream, const void *data, size_t bytes) {
    return std::fwrite(data, 1, bytes, stream) == bytes;
}

bool PutText(FILE *stream, const char *text) {
    return Put(stream, text, std::strlen(text));
}

uint32_t MarkerOf(uint32_t handle) {
    return handle ? 1u : 0u;
}

// The kind line of an object, "Object\n" included; null for a kind the dump cannot name.
const char *KindLines(int16_t kind) {
    switch (kind) {
    case ObjectText:
        return "Object\nTEXT\n";
    case ObjectImage:
        return "Object\nIMAGE\n";
    case ObjectShapeA:
    case ObjectShapeB:
        return "Object\nSHAPE\n";
    case ObjectVideo:
        return "Object\nVIDEO\n";
    default:
        return nullptr;
    }
}

bool KindLineMatches(char first, int16_t kind) {
    switch (first) {
    case 'T':
        return kind == ObjectText;
    case 'I':
        return kind == ObjectImage;
    case 'S':
        return kind == ObjectShapeA || kind == ObjectShapeB;
    case 'V':
        return kind == ObjectVideo;
    default:
        return false;
    }
}

bool CharReadable(HGLOBAL c) {
    return c && GlobalSize(c) >= sizeof(CharAttrRecord);
}

void EffectSetMarkers(EffectSet *set) {
    for (SoundRecord *s : {&set->in.sound, &set->active.sound, &set->out.sound}) {
        s->fileName = MarkerOf(s->fileName);
        s->reader = s->buffer = 0;
    }
}

// A node of a list as one walk saw it.
struct NodeEntry {
    HGLOBAL node;
    uint32_t number;
    HGLOBAL object;
};

// The nodes of a list in order; a broken link ends it.
std::vector<NodeEntry> ListNodes(HGLOBAL head) {
    std::vector<NodeEntry> out;
    for (HGLOBAL h = head; h && out.size() <= kMaxSolEntries;) {
        LockedBlock<SolListNode> node(h);
        if (!node)
            break;
        out.push_back(NodeEntry{h, node->number, node->object});
        h = node->next;
    }
    return out;
}

// ---- Writing ------------------------------------------------------------------------------------

// A text's characters; their effects are fixed for a package when they run per character.
int WriteChars(FILE *dump, HGLOBAL firstChar, bool perCharacterEffects);

int WriteOneObject(FILE *dump, HGLOBAL object, const std::unordered_map<HGLOBAL, uint32_t> &positionOf,
                   uint32_t count) {
    ObjectRecord live;
    {
        LockedBlock<ObjectRecord> o(object);
        if (!o)
            return 0;
        live = *o;
    }
    // The followed object as its chain position; a value of a position is one already.
    uint32_t followedPosition = 0;
    if (live.link.down.block > kMaxChainPositionValue) {
        const auto it = positionOf.find(live.link.down.block);
        followedPosition = it != positionOf.end() ? it->second : 0;
    } else if (live.link.down.block <= count) {
        followedPosition = live.link.down.block;
    }
    const char *kindLines = KindLines(live.kind);
    if (!kindLines)
        return 0;
    const bool chars = live.kind == ObjectText && CharReadable(live.firstChar);
    const bool poster = live.kind == ObjectVideo && PosterWritableForFile(&live);

    ObjectRecord bytes = live;
    EffectSetMarkers(&bytes.effects);
    ObjectLinkRecord &l = bytes.link;
    for (SoundRecord *s : {&l.focus.sound, &l.reserved.sound, &l.down.sound}) {
        s->fileName = MarkerOf(s->fileName);
        s->reader = s->buffer = 0;
    }
    // The link stream writes a block for every handle that is set (the followed object's
    // never in a dump).
    l.focus.block = MarkerOf(l.focus.block);
    l.reserved.block = MarkerOf(l.reserved.block);
    l.up.hObj = MarkerOf(l.up.hObj);
    l.down.block = followedPosition;
    bytes.firstChar = chars ? 1 : 0;
    bytes.next = 0; // never read back
    if (live.kind == ObjectVideo) {
        bytes.data.video.block.poster = poster ? 1 : 0;
        ClearVideoRunTime(&bytes.data.video.block);
    }
    PackageObjectForFile(&bytes); // nothing outside package mode
    if (!PutText(dump, kindLines) || !Put(dump, &bytes, sizeof bytes) ||
        !WriteEffectSetNamesStream(&live.effects, dump) || !WriteLinkRecordStream(&live.link, dump))
        return 0;
    // A text's effects run per character unless bit 0 of its draw mode is set.
    if (chars && !WriteChars(dump, live.firstChar, !(live.drawMode & 1)))
        return 0;
    if (poster && !WritePosterStream(dump, &live))
        return 0;
    return 1;
}

// ---- Reading ------------------------------------------------------------------------------------

// One line without its '\n' into text (cut to fit). 1 when a whole line of at most
// kLineBytes - 1 characters was there.
int GetLine(FILE *dump, char (&text)[kLineBytes]) {
    size_t n = 0;
    int c;
    bool fits = true;
    while ((c = std::fgetc(dump)) != EOF && c != '\n') {
        if (n + 1 < sizeof text)
            text[n++] = static_cast<char>(c);
        else
            fits = false;
        if (!fits)
            break;
    }
    text[n] = 0;
    return c == '\n' && fits && std::strlen(text) == n ? 1 : 0;
}

void ReleaseObject(HGLOBAL h) {
    if (!h)
        return;
    {
        LockedBlock<ObjectRecord> o(h);
        if (o)
            FreeObjectRecordData(o.get());
    }
    GlobalFree(h);
}

void ReportUnknownKind(const char *line) {
    MessageBoxA(DisplayWindowHandle, line, MessageEntry(103), MB_OK);
}

// Reads "Object" and the kind line: 1 with the kind line's first character, 0 at a damaged
// pair (an unknown kind line is reported).
int GetKindLines(FILE *dump, char *kind) {
    char line[kLineBytes];
    if (!GetLine(dump, line) || std::strcmp(line, kObjectLine) != 0)
        return 0;
    const int whole = GetLine(dump, line);
    const char first = line[0];
    const bool known = first == 'N' || first == 'T' || first == 'I' || first == 'S' || first == 'V';
    if (whole && known) {
        *kind = first;
        return 1;
    }
    // A file cut inside a known line is short, not unknown.
    if ((whole || first) && !known)
        ReportUnknownKind(line);
    return 0;
}

// One object after its kind lines; 0 when short or damaged (nothing kept).
HGLOBAL GetOneObject(FILE *dump, char kindLine) {
    ObjectRecord o;
    if (std::fread(&o, 1, sizeof o, dump) != sizeof o || !KindLineMatches(kindLine, o.kind))
        return 0;
    HGLOBAL charMarker = 0, posterMarker = 0;
    DetachReadObject(&o, &charMarker, &posterMarker);
    if (ReadEffectSetNamesStream(&o.effects, dump) < 0)
        return 0;
    if (ReadLinkRecordStream(&o.link, dump) < 0) {
        FreeEffectSetSounds(&o.effects);
        return 0;
    }
    // Only program and sound actions own a block.
    if (o.link.up.hObj && o.link.up.uType != LinkExternalProgram && o.link.up.uType != LinkSound) {
        FreeLinkBlock(o.link.up.hObj);
        o.link.up.hObj = 0;
    }
    bool ok = true;
    if (charMarker) {
        o.firstChar = ReadCharStream(dump);
        ok = o.firstChar != 0;
    }
    if (ok && posterMarker) {
        // The sides are i16 words: a negative one is no size.
        o.data.video.block.poster =
            ReadPosterStream(dump, static_cast<int16_t>(o.data.video.block.posterWidth),
                             static_cast<int16_t>(o.data.video.block.posterHeight));
        ok = o.data.video.block.poster != 0;
    }
    HGLOBAL h = ok ? AllocRecordBlock<ObjectRecord>() : 0;
    {
        LockedBlock<ObjectRecord> block(h);
        if (block) {
            *block = o;
            return h;
        }
    }
    if (h)
        GlobalFree(h);
    FreeObjectRecordData(&o);
    return 0;
}

// Releases the objects the entries hold and forgets them in their nodes.
void ReleaseNodeObjects(std::vector<NodeEntry> &nodes) {
    for (NodeEntry &e : nodes) {
        if (!e.object)
            continue;
        ReleaseObject(e.object);
        e.object = 0;
        LockedBlock<SolListNode> node(e.node);
        if (node)
            node->object = 0;
    }
}

// One object per entry into the entries and their nodes, then the end mark; 1 when whole.
int ReadObjects(FILE *dump, std::vector<NodeEntry> &nodes) {
    PlayFileMode mode;
    bool ok = true;
    for (NodeEntry &e : nodes) {
        char kind = 0;
        // The end mark before every node has its object is as damaged as a short object.
        e.object = GetKindLines(dump, &kind) && kind != 'N' ? GetOneObject(dump, kind) : 0;
        if (!e.object) {
            ok = false;
            break;
        }
        LockedBlock<SolListNode> node(e.node);
        node->object = e.object;
    }
    char kind = 0;
    if (ok)
        ok = GetKindLines(dump, &kind) && kind == 'N';
    if (!ok)
        ReleaseNodeObjects(nodes);
    return ok ? 1 : 0;
}

} // namespace

// ==== Writing =======================================================================================
int WriteCharStream(FILE *dump, HGLOBAL firstChar) {
    return WriteChars(dump, firstChar, true);
}

namespace {
int WriteChars(FILE *dump, HGLOBAL firstChar, bool perCharacterEffects) {
    if (!dump)
        return 0;
    std::unique_ptr<LockedBlock<CharAttrRecord>> c = std::make_unique<LockedBlock<CharAttrRecord>>(firstChar);
    for (int count = 0; *c; count++) {
        std::unique_ptr<LockedBlock<CharAttrRecord>> next;
        if (count + 1 < kDocMaxCharsPerText && (*c)->next)
            next = std::make_unique<LockedBlock<CharAttrRecord>>((*c)->next);
        const bool more = next && *next;
        CharAttrRecord bytes = **c;
        EffectSetMarkers(&bytes.effects);
        bytes.next = more ? 1 : 0;
        PackageCharForFile(&bytes, perCharacterEffects ? 1 : 0); // nothing outside package mode
        if (!PutText(dump, more ? "CHAR\nYes\n" : "CHAR\nNo\n") || !Put(dump, &bytes, sizeof bytes) ||
            !WriteEffectSetNamesStream(&(*c)->effects, dump))
            return 0;
        if (!more)
            break;
        c = std::move(next);
    }
    return 1;
}
} // namespace

int WriteObjectStream(FILE *dump, HGLOBAL listNode) {
    if (!dump)
        return 0;
    PlayFileMode mode;
    const std::vector<NodeEntry> nodes = ListNodes(listNode);
    // A node's play number counts from the chain's tail, so its chain position from the head
    // is N + 1 - number.
    const uint32_t n = static_cast<uint32_t>(nodes.size());
    std::unordered_map<HGLOBAL, uint32_t> positionOf;
    positionOf.reserve(nodes.size());
    for (const NodeEntry &e : nodes)
        if (e.number >= 1 && e.number <= n)
            positionOf.emplace(e.object, n + 1 - e.number);
    for (const NodeEntry &e : nodes)
        if (!WriteOneObject(dump, e.object, positionOf, n))
            return 0;
    return PutText(dump, kEndMark) ? 1 : 0;
}

int WritePageObjectBlock(FILE *dump, const PageRecord *page) {
    if (!dump || !page)
        return 0;
    PlayFileMode mode;
    size_t chainLength = 0;
    for (HGLOBAL h = page->objectHead; h; chainLength++) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        if (chainLength >= kMaxSolEntries || !KindLines(o->kind))
            return 0;
        h = o->next;
    }
    // Pushed at the front: those without an in-effect first, so the list ends as the objects
    // with one in chain order, then those without.
    SolListReset();
    SolListAddPageObjects(page->objectHead, 1);
    SolListAddPageObjects(page->objectHead, 4);
    SolListNumberFromTail(page->objectHead);
    const HGLOBAL list = SolListState.head;
    const uint32_t count = SolListState.count;
    int ok = count == chainLength;
    if (ok) {
        WriteSolList(dump, count, list);
        ok = !std::ferror(dump) && WriteObjectStream(dump, list);
    }
    FreeSolNodes(list);
    SolListReset();
    return ok;
}

int WritePlayPageBlock(FILE *dump, FILE *index, const PageRecord *page, const char *animationFile) {
    if (!dump || !index || !page)
        return 0;
    PlayFileMode mode;
    const long position = std::ftell(dump);
    if (position < 0 || static_cast<unsigned long>(position) > UINT32_MAX)
        return 0;
    // The index keeps the page as it was, its own kind word included.
    const uint32_t offset = static_cast<uint32_t>(position);
    PageRecord entry;
    PageBytesForFile(*page, &entry);
    if (!Put(index, &offset, sizeof offset) || !Put(index, &entry, sizeof entry) ||
        !WriteThumbnailStream(page->thumbnail, index))
        return 0;

    const bool animation = page->pageKind == 1;
    bool objects;
    {
        LockedBlock<ObjectRecord> head(page->objectHead);
        objects = static_cast<bool>(head);
    }
    PageRecord copy = *page; // shares the page's handles; only read
    copy.animationWord = objects ? kPlayPageHasObjects : 0;
    if (!objects)
        copy.objectHead = 0;
    // Neither follows a page record in a dump.
    copy.animationPath = 0;
    copy.thumbnail = 0;
    if (!WritePageRecordStream(dump, &copy))
        return 0;
    if (animation) {
        char name[kPlayAnimationNameBytes] = {};
        if (animationFile)
            std::strncpy(name, animationFile, sizeof name - 1);
        return Put(dump, name, sizeof name) ? 1 : 0;
    }
    return objects ? WritePageObjectBlock(dump, &copy) : 1;
}

// ==== Reading =======================================================================================
HGLOBAL ReadCharStream(FILE *dump) {
    if (!dump)
        return 0;
    // The records are gathered first and made into blocks from the last back, so each block
    // is written once with its next handle.
    std::vector<CharAttrRecord> chars;
    bool ok = false;
    for (int count = 0; count < kDocMaxCharsPerText; count++) {
        char line[kLineBytes];
        char more[kLineBytes];
        chars.emplace_back();
        CharAttrRecord &bytes = chars.back();
        if (!GetLine(dump, line) || std::strcmp(line, kCharLine) != 0 || !GetLine(dump, more) ||
            std::fread(&bytes, 1, sizeof bytes, dump) != sizeof bytes) {
            chars.pop_back();
            break;
        }
        bytes.next = 0;
        if (ReadEffectSetNamesStream(&bytes.effects, dump) < 0) {
            chars.pop_back();
            break;
        }
        if (more[0] != 'Y') {
            ok = true;
            break;
        }
    }
    // A chain longer than any text is as damaged as a short one.
    HGLOBAL next = 0;
    for (size_t i = chars.size(); ok && i-- > 0;) {
        chars[i].next = next;
        HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> c(h);
        if (!c) {
            if (h)
                GlobalFree(h);
            FreeCharChain(next);
            // The records not yet in blocks still own their names.
            for (size_t k = 0; k <= i; k++)
                FreeEffectSetSounds(&chars[k].effects);
            return 0;
        }
        *c = chars[i];
        next = h;
    }
    if (!ok) {
        for (CharAttrRecord &c : chars)
            FreeEffectSetSounds(&c.effects);
        return 0;
    }
    return next;
}

int ReadObjectStream(FILE *dump, HGLOBAL listNode) {
    if (!dump)
        return 0;
    std::vector<NodeEntry> nodes = ListNodes(listNode);
    return ReadObjects(dump, nodes);
}

int ReadPageObjectBlock(FILE *dump, HGLOBAL *head) {
    if (head)
        *head = 0;
    FreeGroupLists();
    if (!dump || !head)
        return 0;
    PlayFileMode mode;
    const long start = std::ftell(dump);
    const HGLOBAL list = ReadSolList(dump);
    if (!list && std::ftell(dump) == start)
        return 0; // refused: the stream is where it was
    std::vector<NodeEntry> nodes = ListNodes(list);
    if (!ReadObjects(dump, nodes)) {
        FreeSolNodes(list);
        return 0;
    }
    // By play number, N down to 1, the objects are the chain as it was written; the numbers
    // must be 1..N, each once, or objects would be left out of it.
    const size_t n = nodes.size();
    std::vector<HGLOBAL> byNumber(n + 1, 0);
    bool ok = true;
    for (const NodeEntry &e : nodes) {
        if (e.number < 1 || e.number > n || byNumber[e.number]) {
            ok = false;
            break;
        }
        byNumber[e.number] = e.object;
    }
    const HGLOBAL ordered = ok ? SolListCopyByNumber(list) : 0;
    if (!ok || (n && !ordered)) {
        ReleaseNodeObjects(nodes);
        FreeSolNodes(ordered);
        FreeSolNodes(list);
        return 0;
    }
    for (size_t k = n; k >= 1; k--) {
        LockedBlock<ObjectRecord> o(byNumber[k]);
        o->next = k > 1 ? byNumber[k - 1] : 0;
    }
    SolListResolveLinks(ordered);
    BuildGroupListsFromSol(ordered);
    FreeSolNodes(ordered);
    FreeSolNodes(list);
    *head = n ? byNumber[n] : 0;
    return 1;
}
