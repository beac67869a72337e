// Helpers for the document-model tests: byte reads at file offsets, small objects and chains,
// and a fixture that checks every test leaves no memory block behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"

inline uint16_t U16At(const void *record, size_t offset) {
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t *>(record) + offset, 2);
    return v;
}
inline int16_t I16At(const void *record, size_t offset) {
    return static_cast<int16_t>(U16At(record, offset));
}
inline uint32_t U32At(const void *record, size_t offset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t *>(record) + offset, 4);
    return v;
}
inline uint8_t U8At(const void *record, size_t offset) {
    return static_cast<const uint8_t *>(record)[offset];
}

inline HGLOBAL MakeString(const char *text) {
    HGLOBAL h = 0;
    SetStringHandle(&h, text);
    return h;
}

inline std::string StringOf(HGLOBAL h) {
    if (!h)
        return "<none>";
    const char *p = static_cast<const char *>(GlobalLock(h));
    if (!p)
        return "<stale>";
    std::string s(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
    return s;
}

// A standalone object (not in CurrentPage's chain).
inline HGLOBAL NewObject(int16_t kind) {
    HGLOBAL saved = CurrentPage.objectHead;
    CurrentPage.objectHead = 0;
    HGLOBAL h = CreateObjectRecord(kind);
    CurrentPage.objectHead = saved;
    if (h) {
        LockedBlock<ObjectRecord> o(h);
        o->next = 0;
    }
    return h;
}

// Links the objects head first; returns the head.
inline HGLOBAL LinkChain(const std::vector<HGLOBAL> &objects) {
    for (size_t i = 0; i < objects.size(); i++) {
        LockedBlock<ObjectRecord> o(objects[i]);
        o->next = i + 1 < objects.size() ? objects[i + 1] : 0;
    }
    return objects.empty() ? 0 : objects[0];
}

inline std::vector<HGLOBAL> ChainOf(HGLOBAL head) { return ChainHandles(head); }

template <class F> void WithObject(HGLOBAL h, F f) {
    LockedBlock<ObjectRecord> o(h);
    ASSERT_TRUE(o);
    f(*o);
}

// What the document model reads of the configuration, the canvas and the text panel, back
// to the state the program starts with.
inline void ResetNeighbourState() {
    std::memset(&ProgramConfig, 0, sizeof(ProgramConfig));
    std::memset(&DocumentSettings, 0, sizeof(DocumentSettings));
    PanelObject = 0;
    CanvasPlacementPoint = POINT{0, 0};
    TextPanelDrawMode = 0;
    TextPanelAlignment = 0;
    TextPanelAnchorX = 0;
    TextPanelLinkRecord = nullptr;
}

// Starts from an empty document model with the neighbours' state as at start, and checks
// that the test released every block it made.
class DocModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetNeighbourState();
        PageListInit(&PageStore);
        PageListInit(&PageClipboard);
        std::memset(&CurrentPage, 0, sizeof(CurrentPage));
        std::memset(&ScratchPage, 0, sizeof(ScratchPage));
        AnimationMode = 0;
        PageSize = SIZE{640, 480};
        SolListReset();
        ClearGroupLists();
        baseline_ = PlatLiveMemoryBlocks();
    }
    void TearDown() override {
        FreeDocumentPageLists();
        FreePageContents(&CurrentPage);
        FreePageContents(&ScratchPage);
        FreeGroupLists();
        ResetNeighbourState();
        EXPECT_EQ(PlatLiveMemoryBlocks(), baseline_) << "memory blocks left behind";
    }
    size_t baseline_ = 0;
};
