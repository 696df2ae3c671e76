#pragma once
// CStatic: a static control created by its owner (or bound with DDX_Control); its messages
// go through the derived class's message map. User-interface thread only.
#include "framework/Wnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT nID = 0xFFFF) {
        return CreateEx(0, L"STATIC", text, style, rect, pParent, nID);
    }
};
