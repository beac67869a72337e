// The words and pictures a click action is shown with on the object panels.
#include <cstdio>
#include <cstring>

#include "pages/pages.h"

// Turns a click action into what the panels show for it: a short caption or the name of a button
// bitmap. The caption is chosen by the record's action type and written into a buffer the caller
// owns, which needs room for kLinkActionTextSize bytes. The bitmap name comes from a fixed table
// of eight actions by three states. The two functions share no state, and a null record or buffer
// leaves the caption as it was.
void FormatLinkActionText(const ObjectLinkRecord *link, char *text) {
    if (!link || !text)
        return;
    switch (link->up.uType) {
    case LinkNone:
        std::strcpy(text, "None");
        break;
    case LinkNextPage:
        std::strcpy(text, "Next");
        break;
    case LinkGotoPage:
    case LinkPlayObject:
        // Both page actions show the bare target number, so a record aimed at page 12 reads "12".
        std::snprintf(text, kLinkActionTextSize, "%d", static_cast<int>(link->up.pageNum));
        break;
    case LinkExit:
        std::strcpy(text, "Exit");
        break;
    case LinkExternalProgram:
        std::strcpy(text, "EXE");
        break;
    case LinkGroup:
        std::strcpy(text, "GRP");
        break;
    case LinkSound:
        std::strcpy(text, "Sound");
        break;
    default:
        // A damaged record must not leave a previous object's word on the panel.
        std::strcpy(text, "None");
        break;
    }
}

const char *LinkActionPicture(int action, int state) {
    static const char *const kPictures[8][3] = {
        {"OBJLINK\\NONEN.BMP", "OBJLINK\\NONEF.BMP", "OBJLINK\\NONES.BMP"},
        {"OBJLINK\\NEXTN.BMP", "OBJLINK\\NEXTF.BMP", "OBJLINK\\NEXTS.BMP"},
        {"OBJLINK\\GOTON.BMP", "OBJLINK\\GOTOF.BMP", "OBJLINK\\GOTOS.BMP"},
        {"OBJLINK\\OBJPLAYN.BMP", "OBJLINK\\OBJPLAYF.BMP", "OBJLINK\\OBJPLAYS.BMP"},
        {"OBJLINK\\ENDN.BMP", "OBJLINK\\ENDF.BMP", "OBJLINK\\ENDS.BMP"},
        {"OBJLINK\\EXECN.BMP", "OBJLINK\\EXECF.BMP", "OBJLINK\\EXECS.BMP"},
        {"OBJLINK\\GRPN.BMP", "OBJLINK\\GRPF.BMP", "OBJLINK\\GRPS.BMP"},
        {"OBJLINK\\SOUNDN.BMP", "OBJLINK\\SOUNDF.BMP", "OBJLINK\\SOUNDS.BMP"},
    };
    if (action < 0 || action > 7 || state < 201 || state > 203)
        return nullptr;
    // States count from 201: action 2 with state 202 reads row 2, column 1, the GOTOF picture.
    return kPictures[action][state - 201];
}
