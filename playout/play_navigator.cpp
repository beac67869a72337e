// The play navigator ("DisplayNavigatorWindow") and its go-to popup ("PlayNavPopupWnd").
// The navigator exists as long as the play display and is shown only while the play loop's
// navigator loop runs. Its buttons change play through the play words and Enter and Esc
// key-downs sent straight to the display window's procedure; the popup changes
// RequestedPageIndex as it scrolls and puts the opening page back when cancelled.
#include "playout/play_navigator.h"

#include <cstdio>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/play_display.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "playout/playout.h"

// Turns mouse input on a strip of nine buttons and on a page-picking popup into changes of the
// shared play words and key-downs for the display window. Moves, presses and releases are gathered
// in Nav, and NavigatorButtonAction acts only when press and release hit the same button. The
// popup works on RequestedPageIndex directly, so its opening value must be stored before the popup
// can receive input. Tiles and the scroll bar carry page numbers from 1, while the play words hold
// indexes from 0. The two variables here track the single popup and are cleared however it goes
// away, together with the pointer's confinement.
int GotoPopupOpen = 0;
HWND GotoPopupWindow = 0;

namespace {

constexpr int kNavigatorWidth = 288;
constexpr int kNavigatorHeight = 32;
// Where the panel texture is taken from for the navigator and its popup.
constexpr int kTextureX = 397;
constexpr int kTextureY = 330;

// Button ids are hit-test results, where 0 means no button. Id n uses row n - 1 of kNavRows, so
// the ids and the rows must keep the same order. That order is not left to right: kHide is row 6
// at x 266, while kExit is row 7 at x 236.
constexpr int kPlay = 1, kFirst = 2, kPrevious = 3, kGoto = 4, kNext = 5, kLast = 6, kHide = 7, kExit = 8,
              kMode = 9;

// Nine buttons and, last, the page-number tile.
const ButtonEntry kNavRows[kNavigatorButtonCount + 1] = {
    {0, 0, 6, 5, 28, 22, 0},   {0, 0, 86, 5, 22, 22, 0},  {0, 0, 109, 5, 22, 22, 0},
    {0, 0, 132, 5, 22, 22, 0}, {0, 0, 155, 5, 22, 22, 0}, {0, 0, 178, 5, 22, 22, 0},
    {0, 0, 266, 5, 16, 16, 0}, {0, 0, 236, 5, 28, 22, 0}, {0, 0, 205, 5, 28, 22, 0},
    {0, 0, 38, 6, 44, 21, 0},
};
// The tile lies just past the button count, so hit tests and the button drawing loop, which stop
// at kNavigatorButtonCount, pass over it.
const ButtonEntry &kNavTile = kNavRows[kNavigatorButtonCount];
// One entry fewer than there are buttons: the mode button has two stems and StemOf handles it
// before indexing here.
const char *const kNavStems[kNavigatorButtonCount - 1] = {
    "PLAYNAV\\PLAY", "PLAYNAV\\FIRST", "PLAYNAV\\PREV", "PLAYNAV\\GOTO",
    "PLAYNAV\\NEXT", "PLAYNAV\\LAST",  "PLAYNAV\\HIDE", "PLAYNAV\\EXIT",
};
constexpr const char *kAutoStem = "PLAYNAV\\AUTO";
constexpr const char *kManualStem = "PLAYNAV\\MANUAL";
constexpr const char *kTilePicture = "EFFT\\PGNOBK.BMP";

constexpr int kPopupWidth = 120;
constexpr int kPopupHeight = 160;
constexpr const char *kPopupClass = "PlayNavPopupWnd";
const ButtonEntry kPopupRows[3] = {
    {0, 0, 10, 7, 46, 22, 0},   // page-number tile
    {0, 0, 10, 35, 98, 74, 0},  // thumbnail
    {0, 0, 10, 120, 98, 22, 0}, // scroll bar
};
const ButtonEntry &kPopupTile = kPopupRows[0];
const ButtonEntry &kPopupThumb = kPopupRows[1];
const ButtonEntry &kPopupBar = kPopupRows[2];

// Mouse state of the navigator between messages. The hot, pressed, released and hover fields hold
// ids from 1, with 0 for none; drawing takes indexes from 0, hence the "- 1" at the calls.
struct NavigatorState {
    int hot = 0;         // under the pointer at the last move
    int pressed = 0;     // the left button went down on it
    int released = 0;    // the left button came up on it
    int hover = 0;       // drawn in the hover look
    int leftPressed = 0; // the pointer has left the pressed button while it is held
    // Lies outside anything Coordinate can return, so the first move after a reset is never taken
    // for a repeat.
    POINT last{-100000, -100000};
    POINT dragAnchor{0, 0};
};
NavigatorState Nav;

struct PopupState {
    HWND scrollBar = 0;
    // Kept so that cancelling can restore it and accepting can tell whether the page changed.
    int startPage = 0; // RequestedPageIndex at opening
    int thumbHover = 0;
    int thumbPressed = 0;
    int thumbLeft = 0; // the pointer has left the pressed thumbnail while it is held
};
PopupState Popup;

// 16-bit mouse coordinates above 30000 are negative.
int Coordinate(WORD value) {
    // A pointer left of or above the client area arrives as a large unsigned word: 65526 becomes
    // 65526 - 65536 = -10.
    return value > 30000 ? static_cast<int>(value) - 65536 : static_cast<int>(value);
}

// The first page's number, counted from 1; callers subtract 1 to compare it with
// RequestedPageIndex.
int FirstPage() {
    return static_cast<int>(DocumentPlaySettings.firstPage);
}
int LastPage() {
    // An exclusive end counted from 0 equals the last page's number counted from 1. For pages 3 to
    // 7 EndPageIndex is 7, and the last index is 6.
    return EndPageIndex;
}

// SendMessageA returns only after the display's procedure has handled the key, so any play word
// the handler should see must be set before this call.
void SendKeyToDisplay(WPARAM key) {
    if (DisplayWindowHandle && IsWindow(DisplayWindowHandle))
        SendMessageA(DisplayWindowHandle, WM_KEYDOWN, key, 0);
}

const char *StemOf(int index) {
    if (index == kMode - 1)
        return ManualAdvance ? kManualStem : kAutoStem;
    return kNavStems[index];
}

void DrawButtonLookOnDc(HDC dc, int index, int look) {
    if (index < 0 || index >= kNavigatorButtonCount)
        return;
    // The letter completes the picture's file name, and a look that is neither hover nor pressed
    // falls back to N. For the mode button in manual mode with the hover look the name is
    // PLAYNAV\MANUALF.BMP.
    const char letter = look == kNavigatorHover ? 'F' : look == kNavigatorPressed ? 'S' : 'N';
    char name[64];
    std::snprintf(name, sizeof name, "%s%c.BMP", StemOf(index), letter);
    DrawButtonOnDc(&kNavRows[index], name, dc);
}

// The panel texture tiled from the navigator's texture origin; with frame, the panel border.
void PaintTexture(HWND window, HDC dc, int width, int height, bool frame) {
    // Without the texture bitmap no DC is made, and the function falls through to a plain raised
    // frame, or to nothing when no frame is asked for.
    HDC tileDc = MenuBackgroundLightBitmap ? CreateCompatibleDC(dc) : 0;
    if (tileDc) {
        HGDIOBJ old = SelectObject(tileDc, MenuBackgroundLightBitmap);
        if (frame)
            PaintPanelBackground(window, dc, tileDc, width, height, kTextureX, kTextureY);
        else
            TileBitmapOverRect(dc, tileDc, 0, 0, width, height, kTextureX, kTextureY);
        // The shared bitmap must be out of the DC before the DC is deleted, and the next paint
        // selects it again.
        SelectObject(tileDc, old);
        DeleteDC(tileDc);
    } else if (frame) {
        DrawRaisedFrameOnDc(dc, 2, 2, width - 4, height - 4, 2);
    }
}

void DrawTileText(HDC dc, RECT r, const char *text, COLORREF colour) {
    // The rectangle is a by-value copy, so this 2-pixel drop from the top does not reach the
    // caller's rectangle.
    r.top += 2;
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

// The number over the tile picture: a black copy 2 pixels right and down, then white.
void DrawNumberTile(HDC dc, const ButtonEntry &tile, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    // The picture goes first because it covers the whole tile; redrawing it also wipes the
    // previous number, as the text itself has a transparent background.
    DrawBitmapFileInRect(dc, tile.x, tile.y, tile.width, tile.height, kTilePicture);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    const RECT r{tile.x, tile.y, tile.x + tile.width, tile.y + tile.height};
    // Only the left and top edges move in. As the text is centred, the black copy's centre shifts
    // by half the left inset.
    DrawTileText(dc, RECT{r.left + 2, r.top + 2, r.right, r.bottom}, text, RGB(0, 0, 0));
    DrawTileText(dc, r, text, RGB(255, 255, 255));
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void DrawNavigatorButtonsOnDc(HDC dc) {
    for (int i = 0; i < kNavigatorButtonCount; i++)
        DrawButtonLookOnDc(dc, i, kNavigatorNormal);
}

void ResetNavigatorState() {
    Nav = NavigatorState{};
}

// ---- Navigator mouse -----------------------------------------------------------------------
void OnNavigatorMove(HWND window, WPARAM keys, int x, int y) {
    // Windows can send a mouse move without the pointer having moved, for instance when a window
    // appears beneath it. Such repeats would only redo the hit test.
    if (x == Nav.last.x && y == Nav.last.y)
        return;
    Nav.last = POINT{x, y};
    const int hit = HitTestButtons(kNavRows, x, y, kNavigatorButtonCount, 1);
    Nav.hot = hit;
    // While the panel is being dragged the move belongs to the drag, and no button changes its
    // look.
    if (PanelDragActive) {
        DragPanel(window, &Nav.dragAnchor, x, y);
        return;
    }
    if (keys & MK_LBUTTON) {
        // The button is held but no navigator button was pressed, so there is no pressed look to
        // keep up.
        if (!Nav.pressed)
            return;
        // Redraws only when the pointer crosses the pressed button's edge; leftPressed remembers
        // which side it was on. Leaving shows the normal look and coming back the pressed look,
        // which tells the user whether a release would act.
        if (hit != Nav.pressed && !Nav.leftPressed) {
            DrawNavigatorButton(window, Nav.pressed - 1, kNavigatorNormal);
            Nav.leftPressed = 1;
        } else if (hit == Nav.pressed && Nav.leftPressed) {
            DrawNavigatorButton(window, Nav.pressed - 1, kNavigatorPressed);
            Nav.leftPressed = 0;
        }
        return;
    }
    // With no button held, only a change of button needs drawing: the old one loses its hover look
    // and the new one gains it. Moving to empty panel gives hit 0, which just clears the old one.
    if (hit == Nav.hover)
        return;
    if (Nav.hover)
        DrawNavigatorButton(window, Nav.hover - 1, kNavigatorNormal);
    if (hit)
        DrawNavigatorButton(window, hit - 1, kNavigatorHover);
    Nav.hover = hit;
}

void OnNavigatorLeftDown(HWND window, int x, int y) {
    const int hit = HitTestButtons(kNavRows, x, y, kNavigatorButtonCount, 1);
    Nav.pressed = hit;
    Nav.leftPressed = 0;
    // A press on the bare panel, the number tile included, drags the navigator. PanelDragEnabled
    // is raised for this drag and lowered again at the release or when the window is destroyed.
    if (!hit) {
        PanelDragEnabled = 1;
        BeginPanelDrag(window, &Nav.dragAnchor, x, y);
        return;
    }
    DrawNavigatorButton(window, hit - 1, kNavigatorPressed);
}

void OnNavigatorLeftUp(HWND window, int x, int y) {
    // The drag is ended before anything else, and its result is kept so that a release finishing a
    // drag does not also count as a click.
    const int dragged = EndPanelDrag();
    PanelDragEnabled = 0;
    if (!PlayStarted) {
        // Before play any release starts it; play then runs inside this message.
        Nav.pressed = Nav.leftPressed = 0;
        SendKeyToDisplay(VK_RETURN);
        return;
    }
    Nav.released = HitTestButtons(kNavRows, x, y, kNavigatorButtonCount, 1);
    if (!dragged)
        NavigatorButtonAction(window);
    // Cleared only after the action, because NavigatorButtonAction compares the release with
    // Nav.pressed.
    Nav.pressed = Nav.leftPressed = 0;
}

// ---- Popup ---------------------------------------------------------------------------------
void DrawPopupThumbnail(HDC dc) {
    // Zero-filled, as the picture is drawn whether or not the index supplies pixels. The size must
    // cover width times height times 4 bytes for the 32-bit format described below.
    std::vector<uint8_t> pixels(kThumbnailBytes, 0);
    uint32_t offset = 0;
    // A page the index cannot give shows black rather than the page shown before.
    ReadPlayIndexEntry(RequestedPageIndex, &offset, nullptr, pixels.data());
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kThumbnailWidth;
    // A negative height marks the rows as stored from the top down; a positive one would show the
    // page upside down.
    bmi.bmiHeader.biHeight = -kThumbnailHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, kPopupThumb.x, kPopupThumb.y, kPopupThumb.width, kPopupThumb.height, 0, 0,
                  kThumbnailWidth, kThumbnailHeight, pixels.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
}

// Draws straight to the window instead of invalidating it, so the page number and thumbnail keep
// up while the scroll bar is moved.
void DrawPopupPage(HWND popup) {
    HDC dc = GetDC(popup);
    if (!dc)
        return;
    DrawPopupThumbnail(dc);
    DrawNumberTile(dc, kPopupTile, RequestedPageIndex + 1);
    ReleaseDC(popup, dc);
}

enum class ThumbFrame { Raised, Sunken, Highlight };

void DrawThumbFrame(HWND popup, ThumbFrame frame) {
    const ButtonEntry &t = kPopupThumb;
    switch (frame) {
    case ThumbFrame::Raised:
        DrawRaisedFrame(popup, t.x, t.y, t.width, t.height, 3);
        break;
    case ThumbFrame::Sunken:
        DrawSunkenFrame(popup, t.x, t.y, t.width, t.height, 3);
        break;
    case ThumbFrame::Highlight:
        DrawHighlightFrame(popup, t.x, t.y, t.width, t.height, 3);
        break;
    }
}

void OnPopupCreate(HWND popup) {
    GotoPopupOpen = 1;
    GotoPopupWindow = popup;
    Popup.thumbHover = Popup.thumbPressed = Popup.thumbLeft = 0;
    RECT r{};
    GetWindowRect(popup, &r);
    // Confines the pointer to the popup, so clicks cannot land elsewhere while it is open. The
    // confinement is system-wide, so each way of closing must release it with ClipCursor(nullptr).
    ClipCursor(&r);
    Popup.scrollBar =
        CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, kPopupBar.x, kPopupBar.y,
                        kPopupBar.width, kPopupBar.height, popup, 0, ProgramInstance, nullptr);
    if (Popup.scrollBar) {
        // The bar works in page numbers, so its position is always RequestedPageIndex + 1.
        SetScrollRange(Popup.scrollBar, SB_CTL, FirstPage(), LastPage(), FALSE);
        SetScrollPos(Popup.scrollBar, SB_CTL, RequestedPageIndex + 1, TRUE);
    }
}

void OnPopupPaint(HWND popup) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(popup, &ps);
    if (dc) {
        PaintTexture(popup, dc, kPopupWidth, kPopupHeight, false);
        DrawRaisedFrameOnDc(dc, kPopupThumb.x, kPopupThumb.y, kPopupThumb.width, kPopupThumb.height, 3);
        DrawRaisedFrameOnDc(dc, kPopupBar.x, kPopupBar.y, kPopupBar.width, kPopupBar.height, 3);
        DrawPopupThumbnail(dc);
        DrawNumberTile(dc, kPopupTile, RequestedPageIndex + 1);
    }
    EndPaint(popup, &ps);
}

void OnPopupScroll(WPARAM wParam) {
    if (!Popup.scrollBar)
        return;
    // A page step is a tenth of the range, but at least 1. Pages 1 to 35 give 34 / 10 = 3, and
    // pages 1 to 15 give 14 / 10 = 1.
    const int step = (LastPage() - FirstPage()) / 10 > 1 ? (LastPage() - FirstPage()) / 10 : 1;
    int page = 0;
    // GotoPopupSetPage limits the result to the play range, so the requested position needs no
    // check here.
    if (ScrollBarRequest(LOWORD(wParam), GetScrollPos(Popup.scrollBar, SB_CTL), step,
                         Coordinate(HIWORD(wParam)), &page))
        GotoPopupSetPage(page);
}

void OnPopupMove(HWND popup, WPARAM keys, int x, int y) {
    const bool over = PointInButtonRect(x, y, &kPopupThumb) != 0;
    if (keys & MK_LBUTTON) {
        // A press that began outside the thumbnail must not make it look pressed when the pointer
        // slides over it.
        if (!Popup.thumbPressed)
            return;
        if (!over && !Popup.thumbLeft) {
            DrawThumbFrame(popup, ThumbFrame::Raised);
            Popup.thumbLeft = 1;
        } else if (over && Popup.thumbLeft) {
            DrawThumbFrame(popup, ThumbFrame::Sunken);
            Popup.thumbLeft = 0;
        }
        return;
    }
    if (over && !Popup.thumbHover) {
        DrawThumbFrame(popup, ThumbFrame::Highlight);
        Popup.thumbHover = 1;
    } else if (!over && Popup.thumbHover) {
        DrawThumbFrame(popup, ThumbFrame::Raised);
        Popup.thumbHover = 0;
    }
}

// What the close leaves behind: no flag, no hold on the pointer.
void ForgetPopup() {
    GotoPopupOpen = 0;
    GotoPopupWindow = 0;
    Popup.scrollBar = 0;
    ClipCursor(nullptr);
}

void ClosePopup(HWND popup) {
    GotoPopupOpen = 0;
    if (Popup.scrollBar)
        DestroyWindow(Popup.scrollBar);
    Popup.scrollBar = 0;
    UnregisterClassA(kPopupClass, ProgramInstance);
    ClipCursor(nullptr);
    // Cleared before DestroyWindow, whose WM_DESTROY arrives during the call; the handler then
    // sees that the popup is already forgotten and does not run ForgetPopup.
    GotoPopupWindow = 0;
    DestroyWindow(popup);
}

// WM_CLOSE is sent, not posted, so the popup is gone before the display takes the focus and with
// it the keyboard.
void ClosePopupToDisplay(HWND popup) {
    if (popup && IsWindow(popup))
        SendMessageA(popup, WM_CLOSE, 0, 0);
    if (DisplayWindowHandle && IsWindow(DisplayWindowHandle))
        SetFocus(DisplayWindowHandle);
}

} // namespace

// ---- Drawing -------------------------------------------------------------------------------
void ShowNavigatorPageNumber(int pageNumber) {
    HWND navigator = DisplayNavigatorWindowHandle;
    if (!navigator)
        return;
    HDC dc = GetDC(navigator);
    if (!dc)
        return;
    DrawNumberTile(dc, kNavTile, pageNumber);
    ReleaseDC(navigator, dc);
}

void DrawNavigatorButton(HWND window, int index, int look) {
    if (!window || index < 0 || index >= kNavigatorButtonCount)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    DrawButtonLookOnDc(dc, index, look);
    ReleaseDC(window, dc);
}

void DrawNavigatorModeButton(int look) {
    DrawNavigatorButton(DisplayNavigatorWindowHandle, kMode - 1, look);
}

void DrawNavigatorButtons() {
    HWND navigator = DisplayNavigatorWindowHandle;
    if (!navigator)
        return;
    HDC dc = GetDC(navigator);
    if (!dc)
        return;
    DrawNavigatorButtonsOnDc(dc);
    ReleaseDC(navigator, dc);
}

// ---- Buttons -------------------------------------------------------------------------------
void NavigatorButtonAction(HWND navigator) {
    const int id = Nav.released;
    if (id < 1 || id > kNavigatorButtonCount)
        return;
    if (Nav.hover && Nav.hover != id)
        DrawNavigatorButton(navigator, Nav.hover - 1, kNavigatorNormal);
    Nav.hover = id;
    if (id != Nav.pressed) {
        DrawNavigatorButton(navigator, id - 1, kNavigatorHover);
        return;
    }
    DrawNavigatorButton(navigator, id - 1, kNavigatorHover);
    const int first = FirstPage() - 1, last = LastPage() - 1;
    // The words are set before the key is sent, since the display handles Enter inside the call
    // and must already find the jump and its target.
    auto jump = [](int index) {
        NavigatorJump = 1;
        RequestedPageIndex = index;
        NavigatorRequested = 0;
        SendKeyToDisplay(VK_RETURN);
    };
    switch (id) {
    case kPlay:
        SendKeyToDisplay(VK_RETURN);
        NavigatorRequested = 0;
        break;
    case kFirst:
        // The guards keep a jump inside the range and skip one to the page already requested. For
        // pages 3 to 7, first is 2 and last is 6, so at index 6 neither next nor last does
        // anything.
        if (RequestedPageIndex != first)
            jump(first);
        break;
    case kPrevious:
        if (RequestedPageIndex > first)
            jump(RequestedPageIndex - 1);
        break;
    case kGoto:
        // Returns with the popup still open, so in manual mode the Enter below reaches the display
        // while the user is still choosing a page.
        OpenGotoPopup(navigator);
        if (ManualAdvance)
            SendKeyToDisplay(VK_RETURN);
        break;
    case kNext:
        if (RequestedPageIndex < last)
            jump(RequestedPageIndex + 1);
        break;
    case kLast:
        if (RequestedPageIndex != last)
            jump(last);
        break;
    case kHide:
        NavigatorShown = 0;
        SetCursorVisible(0);
        ShowWindow(navigator, SW_HIDE);
        // In manual mode NavigatorRequested keeps its value, so hiding the window does not
        // withdraw the request.
        if (!ManualAdvance)
            NavigatorRequested = 0;
        break;
    case kExit:
        NavigatorRequested = 0;
        SendKeyToDisplay(VK_ESCAPE);
        break;
    case kMode:
        ManualAdvance = ManualAdvance ? 0 : 1;
        // Drawn a second time because StemOf picks the picture from ManualAdvance, which has just
        // changed; the draw before the switch showed the old mode.
        DrawNavigatorButton(navigator, id - 1, kNavigatorHover);
        break;
    default:
        break;
    }
}

// ---- Navigator window ----------------------------------------------------------------------
LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = Coordinate(LOWORD(lParam)), y = Coordinate(HIWORD(lParam));
    switch (message) {
    case WM_CREATE:
        ResetNavigatorState();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc) {
            PaintTexture(window, dc, kNavigatorWidth, kNavigatorHeight, true);
            DrawNavigatorButtonsOnDc(dc);
            DrawNumberTile(dc, kNavTile, RequestedPageIndex + 1);
        }
        EndPaint(window, &ps);
        return 0;
    }
    // Reports the background as erased, which stops the default brush fill from flashing before
    // WM_PAINT draws the panel.
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        OnNavigatorMove(window, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        OnNavigatorLeftDown(window, x, y);
        return 0;
    case WM_LBUTTONUP:
        OnNavigatorLeftUp(window, x, y);
        return 0;
    case WM_KILLFOCUS:
        if (Nav.hover)
            DrawNavigatorButton(window, Nav.hover - 1, kNavigatorNormal);
        Nav.hover = 0;
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_CLOSE:
        // DestroyWindow runs the WM_DESTROY branch before it returns, so the popup and any drag
        // are cleared up before the handle is reset.
        DestroyWindow(window);
        if (DisplayNavigatorWindowHandle == window)
            DisplayNavigatorWindowHandle = 0;
        return 0;
    case WM_DESTROY:
        // The popup must not outlive its navigator and keep the pointer.
        if (GotoPopupWindow && IsWindow(GotoPopupWindow))
            SendMessageA(GotoPopupWindow, WM_CLOSE, 0, 0);
        // The drag flag is shared with other panels, so the drag is ended only when this window
        // holds the mouse capture.
        if (PanelDragActive && GetCapture() == window)
            EndPanelDrag();
        PanelDragEnabled = 0;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- Go-to popup ---------------------------------------------------------------------------
void OpenGotoPopup(HWND navigator) {
    if (GotoPopupOpen || !navigator)
        return;
    POINT origin{kNavRows[kGoto - 1].x, kNavRows[kGoto - 1].y};
    ClientToScreen(navigator, &origin);
    // The popup opens with its corner on the go-to button and moves back by its own size where it
    // would cross the screen's edge. On a screen 1024 wide, x 950 gives 1070, so it opens at 830
    // instead.
    if (origin.x + kPopupWidth > GetScreenWidth())
        origin.x -= kPopupWidth;
    if (origin.y + kPopupHeight > GetScreenHeight())
        origin.y -= kPopupHeight;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PlayNavPopupWndProc;
    wc.hInstance = ProgramInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kPopupClass;
    // The result is not checked: if the class is still registered from an earlier popup, this call
    // fails and the creation below uses the existing class.
    RegisterClassA(&wc);
    // Stored before creation, since from then on the popup can take input that changes or restores
    // the page.
    Popup.startPage = RequestedPageIndex;
    HWND popup = CreateWindowExA(0, kPopupClass, kPopupClass, WS_POPUP, origin.x, origin.y, kPopupWidth,
                                 kPopupHeight, navigator, 0, ProgramInstance, nullptr);
    if (!popup) {
        UnregisterClassA(kPopupClass, ProgramInstance);
        return;
    }
    SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(popup, SW_SHOW);
}

// Takes a page number, limits it to the play range and stores it as an index. For pages 3 to 7, a
// request for 9 becomes 7 and the index 6. The lower limit is applied last, so it wins if the
// range is empty.
void GotoPopupSetPage(int pageNumber) {
    const int first = FirstPage(), last = LastPage();
    int n = pageNumber;
    if (n > last)
        n = last;
    if (n < first)
        n = first;
    // Nothing is redrawn for the page already shown, which spares reading the thumbnail again on
    // repeated scroll messages.
    if (n == RequestedPageIndex + 1)
        return;
    if (Popup.scrollBar)
        SetScrollPos(Popup.scrollBar, SB_CTL, n, TRUE);
    RequestedPageIndex = n - 1;
    if (GotoPopupWindow)
        DrawPopupPage(GotoPopupWindow);
}

void GotoPopupAccept(HWND popup) {
    // Choosing the opening page again is no jump: the navigator stays requested and only the popup
    // closes.
    if (RequestedPageIndex != Popup.startPage) {
        NavigatorJump = 1;
        NavigatorRequested = 0;
    }
    ClosePopupToDisplay(popup);
}

void GotoPopupCancel(HWND popup) {
    // Scrolling has already changed the shared index, so cancelling must put it back before the
    // display regains the focus.
    RequestedPageIndex = Popup.startPage;
    ClosePopupToDisplay(popup);
}

LRESULT CALLBACK PlayNavPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = Coordinate(LOWORD(lParam)), y = Coordinate(HIWORD(lParam));
    switch (message) {
    case WM_CREATE:
        OnPopupCreate(window);
        return 0;
    case WM_PAINT:
        OnPopupPaint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        OnPopupMove(window, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        if (PointInButtonRect(x, y, &kPopupThumb)) {
            DrawThumbFrame(window, ThumbFrame::Sunken);
            Popup.thumbPressed = 1;
            Popup.thumbLeft = 0;
        }
        return 0;
    case WM_LBUTTONUP: {
        const bool over = PointInButtonRect(x, y, &kPopupThumb) != 0;
        // Read before the flags are cleared, since the choice below depends on it. Accepting needs
        // both press and release on the thumbnail; a release there without a press only highlights
        // it.
        const bool pressed = Popup.thumbPressed != 0;
        Popup.thumbPressed = Popup.thumbLeft = 0;
        if (over && pressed) {
            GotoPopupAccept(window);
        } else if (over) {
            DrawThumbFrame(window, ThumbFrame::Highlight);
            Popup.thumbHover = 1;
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
        GotoPopupCancel(window);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
            GotoPopupAccept(window);
        else if (wParam == VK_ESCAPE)
            GotoPopupCancel(window);
        return 0;
    case WM_HSCROLL:
        // Only the popup's own bar may change the page; the control that sent the message is named
        // in lParam.
        if (Popup.scrollBar && static_cast<HWND>(lParam) == Popup.scrollBar)
            OnPopupScroll(wParam);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_CLOSE:
        ClosePopup(window);
        return 0;
    case WM_DESTROY:
        // True only when ClosePopup has not already cleared the handle, so an ordinary close is
        // not tidied up twice.
        if (GotoPopupWindow == window)
            ForgetPopup();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
