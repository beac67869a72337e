// Fixture for the file commands and the password tests: the layer running headless, an edit
// folder of its own, a document of a few pages, the message entries the commands show, and
// everything the commands change put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

#include "core/settings/config.h"
#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/files/password.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace docfs = std::filesystem;

inline std::vector<char> FileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DocumentFileTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The file dialogs move the current directory to the folder chosen in them.
        savedCwd_ = docfs::current_path();
        std::string pattern = (docfs::temp_directory_path() / "filecmds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        savedSettings_ = DocumentSettings;
        std::memcpy(savedPath_, DocumentPath, sizeof savedPath_);
        std::memset(MessageTable, 0, sizeof MessageTable);
        const std::pair<int, const char *> entries[] = {
            {3, "Cannot open"},      {9, "Save changes?"},
            {10, "Clear all?"},      {11, "New"},
            {22, "Not a document"},  {23, "Save As"},
            {24, "Replace it?"},     {26, "Cannot write"},
            {218, "Quit?"},          {236, "Wrong password"},
            {237, "Password"},       {238, "Not written"},
            {241, "Protected"},      {242, "Not protected"},
            {246, "Cannot update"},  {8, "Tavirex"},
            {18, "Not a Document"},  {19, "%s is not a document."},
            {192, "Pages %d to %d"}, {193, "Page Range"},
            {247, "No pages"},       {248, "%s is not available yet."},
        };
        for (const auto &[n, text] : entries)
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "%s", text);
        std::snprintf(DocumentSettings.editFolder, sizeof DocumentSettings.editFolder, "%s", root_.c_str());
        // New documents take their settings from the configuration's document part.
        std::memcpy(savedConfigEditFolder_, ProgramConfig.document.editFolder, sizeof savedConfigEditFolder_);
        std::memcpy(ProgramConfig.document.editFolder, DocumentSettings.editFolder,
                    sizeof savedConfigEditFolder_);
        TestResetDialogHooks();
        ResetFileCommandStateForTests();
        // The cheapest digest libsodium makes: the tests check the form, not the cost.
        SetPasswordDigestCostForTests(1, 8192);
        std::memset(&OpenDocumentHeader, 0, sizeof OpenDocumentHeader);
        AnimationMode = 0;
        PageModified = DocumentModified = 0;
        PageListInit(&PageStore);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        DocumentPath[0] = 0;
    }
    void TearDown() override {
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SetPasswordDigestCostForTests(0, 0);
        ResetFileCommandStateForTests();
        std::memset(&OpenDocumentHeader, 0, sizeof OpenDocumentHeader);
        std::memset(MessageTable, 0, sizeof MessageTable);
        PageModified = DocumentModified = 0;
        DocumentSettings = savedSettings_;
        std::memcpy(ProgramConfig.document.editFolder, savedConfigEditFolder_, sizeof savedConfigEditFolder_);
        std::memcpy(DocumentPath, savedPath_, sizeof savedPath_);
        // Opening and making documents record the page marker.
        ClearUndoHistory();
        TestResetDialogHooks();
        std::error_code ec;
        docfs::current_path(savedCwd_, ec);
        docfs::remove_all(root_, ec);
        HeadlessTest::TearDown();
    }

    std::string At(const std::string &name) const { return (root_ / name).string(); }

    // The open document becomes pages pages, page i with flowRepeat 100 + i (so it counts).
    void MakeDocument(int pages) {
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageListClear(&PageStore);
        for (int i = 1; i <= pages; i++) {
            PageRecord page;
            InitPageRecord(&page);
            page.flowRepeat = static_cast<uint16_t>(100 + i);
            PageListAppend(&PageStore, &page);
            FreePageContents(&page);
        }
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
    }
    // flowRepeat of each page of the open document.
    std::vector<int> PageMarks() {
        std::vector<int> marks;
        for (int i = 1; i <= GetPageCount(); i++) {
            PageRecord page;
            PageListGetPageRaw(&PageStore, &page, i);
            marks.push_back(page.flowRepeat - 100);
        }
        return marks;
    }
    // A document file of pages pages at path, the open document state put back empty.
    void WriteDocument(const std::string &path, int pages) {
        MakeDocument(pages);
        ASSERT_EQ(SaveDocument(0, path.c_str()), 1);
        MakeDocument(0);
    }
    DocFileHeader HeaderOf(const std::string &path) {
        DocFileHeader h{};
        EXPECT_EQ(ReadFileHeaderOf(path.c_str(), &h), 1);
        return h;
    }
    void PutHeader(const std::string &path, const DocFileHeader &h) {
        std::vector<char> bytes = FileBytes(path);
        ASSERT_GE(bytes.size(), sizeof h);
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    }

    // The confirm dialog's field filled with text and OK pressed.
    static void TypePassword(HWND dialog, int field, const char *text) {
        SetDlgItemTextA(dialog, field, text);
    }

    docfs::path root_;

  private:
    DocSettingsRecord savedSettings_{};
    docfs::path savedCwd_;
    char savedPath_[256] = {};
    char savedConfigEditFolder_[256] = {};
};
