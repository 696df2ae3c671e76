#pragma once
// SourceRecord: the main window's heap record of one listed transmitter, made with its
// source tile and freed by CPexoraDlg::ClearSourceRecords. Texts are UTF-8 as the node
// gives them. User-interface thread only.
#include <string>

struct SourceRecord {
    std::string strName;     // true name
    std::string strAlias;    // alias name
    std::string strIp;       // transmitter address
    int nAlways = 1;         // always 1
    int bOnline = 0;
};
