// The click action's word and pictures on the object panels.
#include <gtest/gtest.h>

#include <string>

#include "core/document/record_ops.h"
#include "pages/pages.h"

namespace {

// Fills link records and compares the text and picture names made from them, both for known
// actions and for values outside them. Text buffers start with other words, so a call that wrote
// nothing would fail.
TEST(LinkActionText, EachActionHasItsWord) {
    struct Case {
        int action;
        int number;
        const char *text;
    } cases[] = {
        {LinkNone, 0, "None"},    {LinkNextPage, 9, "Next"}, {LinkGotoPage, 12, "12"},
        {LinkPlayObject, 3, "3"}, {LinkExit, 0, "Exit"},     {LinkExternalProgram, 0, "EXE"},
        {LinkGroup, 0, "GRP"},    {LinkSound, 0, "Sound"},   {LinkGotoPage, -2147483647 - 1, "-2147483648"},
    };
    // The lowest int is the longest number to print: eleven characters and the terminator must fit
    // in kLinkActionTextSize.
    for (const Case &c : cases) {
        ObjectLinkRecord link;
        InitObjectLinkRecord(&link);
        link.up.uType = static_cast<int16_t>(c.action);
        link.up.pageNum = c.number;
        char text[kLinkActionTextSize] = "untouched";
        FormatLinkActionText(&link, text);
        EXPECT_STREQ(text, c.text) << "action " << c.action;
    }
}

TEST(LinkActionText, AnActionOutsideTheKnownOnesReadsNone) {
    // The page number is 12 on each pass, so an unknown action printed as a page would show up as
    // "12".
    for (int action : {8, 9, -1, 32767, -32768}) {
        ObjectLinkRecord unknown;
        InitObjectLinkRecord(&unknown);
        unknown.up.uType = static_cast<int16_t>(action);
        unknown.up.pageNum = 12;
        char text[kLinkActionTextSize] = "stale";
        FormatLinkActionText(&unknown, text);
        EXPECT_STREQ(text, "None") << "action " << action;
    }
}

TEST(LinkActionText, PicturesFollowTheActionAndTheState) {
    // States 201, 202 and 203 end the name in N, F and S; 204 and unknown actions give null.
    EXPECT_STREQ(LinkActionPicture(LinkNone, 201), "OBJLINK\\NONEN.BMP");
    EXPECT_STREQ(LinkActionPicture(LinkPlayObject, 202), "OBJLINK\\OBJPLAYF.BMP");
    EXPECT_STREQ(LinkActionPicture(LinkSound, 203), "OBJLINK\\SOUNDS.BMP");
    EXPECT_EQ(LinkActionPicture(8, 201), nullptr);
    EXPECT_EQ(LinkActionPicture(-1, 201), nullptr);
    EXPECT_EQ(LinkActionPicture(LinkNone, 204), nullptr);
}

} // namespace
