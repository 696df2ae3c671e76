#pragma once
// The platform's web browser control as an IHtmlBrowser: created through COM, in-place
// activated inside the parent window by an OLE client site of ours, its navigation events
// received through a connection point and element clicks through the document's onclick
// properties. OLE must be initialised on the calling thread. User-interface thread only.
//
// Wine: its browser object exists but it draws pages only with its browser engine; where
// that engine is missing (the test runs switch it off) Create or Navigate fail quietly and
// the owner shows an empty window.
#include "framework/HtmlDialog.h"
#include <memory>

// A host whose Create fails when the platform has no browser control.
std::unique_ptr<IHtmlBrowser> CreateWebBrowserHost();
