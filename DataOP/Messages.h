#pragma once
// The client's own window messages, counted from WM_USER + 100. Where a message carries a
// text (the five marked below), wParam is a new[] copy of NUL-terminated UTF-8 that the
// receiving handler owns and frees on every path, with CPostedText or FreePostedText
// (DataOP/PostText.h). The binary protocol client's messages start at 3025.
#include <windows.h>

constexpr UINT WM_REMOVE_WALL_WINDOW = WM_USER + 100;   // wParam: preview window object; returns -1 when gone
constexpr UINT WM_DB_FILE_READY = WM_USER + 101;        // nothing handles it
// WM_USER + 102 is not used.
constexpr UINT WM_WALL_REDRAW = WM_USER + 103;
constexpr UINT WM_WALL_IGNORED = WM_USER + 104;
constexpr UINT WM_DEVICE_JSON_READY = WM_USER + 105;    // device description parsed into the store
constexpr UINT WM_DEVICES_INFO = WM_USER + 106;
constexpr UINT WM_MATRIX_INFO = WM_USER + 107;          // text: the awaited "matrix information" reply
constexpr UINT WM_MATRIX_SET_REPLY = WM_USER + 108;     // text: a "matrix set" reply
constexpr UINT WM_NOTIFY_ENDPOINT = WM_USER + 109;      // text: a "notify endpoint" reply
constexpr UINT WM_LINK_RESTORED = WM_USER + 110;         // the main window to itself: the link came back by itself
constexpr UINT WM_CONNECT_RESULT = WM_USER + 111;       // wParam: 1 connected, 0 failed
constexpr UINT WM_SCENE_JSON_READY = WM_USER + 112;     // scene description parsed into the store
// WM_USER + 113 is not used.
constexpr UINT WM_TILE_DROPPED = WM_USER + 114;         // sent, not posted; wParam: drag float, lParam: screen point
constexpr UINT WM_WALLINFO_IGNORED = WM_USER + 115;
constexpr UINT WM_WALL_CELL_CLICKED = WM_USER + 116;    // wParam: cell index, lParam: 1 clicked, 0 from a reply
constexpr UINT WM_PARAM_INFO = WM_USER + 117;           // text: the awaited "param info" reply after its first line
constexpr UINT WM_SWITCH_DISPLAY_VIEW = WM_USER + 118;  // wParam: page to restore
constexpr UINT WM_PARAM_SET_REPLY = WM_USER + 119;      // text: a "param set" reply
constexpr UINT WM_LOGO_READY = WM_USER + 120;           // wParam: 1 when "logo.png" was stored
// WM_USER + 121 is not used.
constexpr UINT WM_TILE_SWITCH = WM_USER + 122;          // wParam: drag float
constexpr UINT WM_REFRESH_VIEWS = WM_USER + 123;        // wParam: page, lParam: 1 when the shown group was switched off

static_assert(WM_REMOVE_WALL_WINDOW == 0x464 && WM_REFRESH_VIEWS == 0x47B, "identifiers are part of the client");

// True for the messages whose wParam is a posted text copy.
constexpr bool IsPostedTextMessage(UINT message) {
    return message == WM_MATRIX_INFO || message == WM_MATRIX_SET_REPLY || message == WM_NOTIFY_ENDPOINT ||
           message == WM_PARAM_INFO || message == WM_PARAM_SET_REPLY;
}
