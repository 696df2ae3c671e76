// Quick presets and display power of the main window. A quick preset is one line of node
// commands that puts the shown group's switching back; three slots per group and node
// address live in the configuration. Display power switches the displays of what the
// display panel shows on or off. User-interface thread only.
#include <winsock2.h>
#include "ui/PexoraDlg.h"
#include "DataOP/JDNetClient.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "model/JsonDataManager.h"
#include "ui/LocationDlg.h"
#include "ui/SavePresetDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"

namespace {

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

const wchar_t* const kSlotTexts[] = { L"UI_BTN_PRESET1", L"UI_BTN_PRESET2", L"UI_BTN_PRESET3" };

std::wstring PresetKey(int slot, const std::wstring& group) { return L"preset" + std::to_wstring(slot) + group; }

}  // namespace

std::wstring CPexoraDlg::FormatLanguageText(const std::wstring& text, const std::wstring& arg) {
    // Only "%s" (once) and the escaped "%%" are understood; anything else that printf
    // would read an argument for leaves the text alone.
    size_t at = std::wstring::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (next == L'%') {
            ++i;
        } else if (next == L's' && at == std::wstring::npos) {
            at = i++;
        } else {
            return text;
        }
    }
    if (at == std::wstring::npos) return text;
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == at) {
            out += arg;
            ++i;
        } else if (text[i] == L'%') {
            out += L'%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ---- quick presets ----------------------------------------------------------------------

std::wstring CPexoraDlg::BuildPresetText(const std::vector<CTVWallDlg*>& tiles, CJsonDataManager& store,
                                         bool* sendable) {
    std::string walls, singles;
    bool anySingle = false;
    bool ok = true;
    auto field = [&](const std::string& name, const char* separators) -> const std::string& {
        ok = ok && CJDNetClient::IsFieldSendable(name, separators);
        return name;
    };
    for (CTVWallDlg* tile : tiles) {
        if (dynamic_cast<CTVWallPXDlg*>(tile)) {
            // A wall whose layout the node has not reported yet shows nothing to restore.
            const CPXSceneInfo* scene = tile->m_pScene;
            if (!scene) continue;
            walls += "scene connect " + field(scene->m_strName, ";");
            for (int r = 0; r < scene->m_nRows; ++r) {
                for (int c = 0; c < scene->m_nCols; ++c) {
                    auto cell = scene->m_mapRxCells.find(CPXSceneInfo::MakeCellKey(r, c));
                    std::string source;
                    if (cell != scene->m_mapRxCells.end() && !cell->second.empty())
                        source = store.GetMatrixSource(cell->second.c_str());
                    walls += " " + (source.empty() ? std::string("null") : field(source, ";"));
                }
            }
            const std::string& name = scene->m_strName;
            const size_t dash = name.find('-');
            const std::string wall = dash == std::string::npos ? name : name.substr(0, dash);
            const std::string layout = dash == std::string::npos ? name : name.substr(dash + 1);
            walls += ";param set " + wall + " " + layout + ";";
        } else if (dynamic_cast<CSingleScreenPXDlg*>(tile)) {
            anySingle = true;
            singles += field(store.GetMatrixSource(tile->m_strRxName.c_str()), ";,") + " " +
                       field(tile->m_strRxName, ";,") + ",";
        }
    }
    if (anySingle) walls += "matrix set " + singles;
    if (sendable) *sendable = ok;
    return Utf8ToWString(walls);
}

void CPexoraDlg::DropPresetReplies() {
    m_bSavePresetPending = 0;
    m_bRefreshAfterPreset = 0;
}

void CPexoraDlg::OnBnClickedPreset() {
    // The preset is made from a fresh switching report: OnMatrixInfo sees the flag. A
    // request the link did not take draws no report, so nothing waits for one. The reply
    // is handled on this thread, so the flag may follow the queuing.
    CJDNetClient* client = CJDNetClient::PeekInstance();
    if (!client || !client->SendMatrixGet()) return;
    m_bSavePresetPending = 1;
    m_nSavePresetLink = m_nLinkLosses.load();
}

void CPexoraDlg::SavePreset() {
    // The report may come after the operator left the group: it belongs to no group then.
    const std::wstring group = m_displayPanel.m_strGroupName;
    if (m_displayPanel.m_nMode != 4 || group.empty()) return;
    bool sendable = true;
    const std::wstring text = BuildPresetText(m_displayPanel.m_tiles, *CJsonDataManager::GetInstance(), &sendable);
    // A preset is sent as it is stored: one that the node would read as other commands is
    // not stored at all.
    if (!sendable) {
        CJDNetClient::LogRefused("a name holds a control character or a separator; preset not saved", WStringToUtf8(text));
        return;
    }

    CSavePresetDlg dlg(this);
    const INT_PTR slot = dlg.DoModal();
    if (slot < 1 || slot > 3) return;
    CPngButton* buttons[] = { &m_btnPreset1, &m_btnPreset2, &m_btnPreset3 };
    buttons[slot - 1]->EnableWindow(TRUE);

    CLocalConfig* config = CLocalConfig::GetInstance();
    const std::wstring key = PresetKey(static_cast<int>(slot), group);
    if (!config->GetPreset(key).empty()) {
        const std::wstring question = FormatLanguageText(Lang(L"NOTIFY_CONVERT_PRESET"), Lang(kSlotTexts[slot - 1]));
        if (MessageBox(question.c_str(), Lang(L"Notify").c_str(), MB_OKCANCEL) != IDOK) return;
    }
    config->SetPreset(key, text);
}

void CPexoraDlg::ApplyPreset(int slot) {
    if (slot < 1 || slot > 3) return;
    const std::wstring question = FormatLanguageText(Lang(L"NOTIFY_APPLY_PRESET"), Lang(kSlotTexts[slot - 1]));
    if (MessageBox(question.c_str(), Lang(L"Notify").c_str(), MB_OKCANCEL) != IDOK) return;
    const std::wstring text = CLocalConfig::GetInstance()->GetPreset(PresetKey(slot, m_displayPanel.m_strGroupName));
    // Nothing stored (for this group at this node address): no command, and so no reply
    // that the refresh flag would wait for.
    if (text.empty()) return;
    // Only a preset the link took draws the set reply that rebuilds the view (a text too
    // long for its send queue is refused whole).
    CJDNetClient* client = CJDNetClient::PeekInstance();
    if (!client || !client->SendCommand(WStringToUtf8(text).c_str())) return;
    m_bRefreshAfterPreset = 1;
    m_nRefreshLink = m_nLinkLosses.load();
}

// ---- display power ------------------------------------------------------------------------

std::string CPexoraDlg::SinkPowerReceivers(int mode, const std::vector<CTVWallDlg*>& tiles, CJsonDataManager& store) {
    std::string list;
    if (mode == 1) {
        for (CTVWallDlg* tile : tiles) {
            CLocationDlg* location = dynamic_cast<CLocationDlg*>(tile);
            if (!location) continue;
            const std::string group = WStringToUtf8(location->m_strGroupName);
            std::vector<CPXDeviceRX> free;
            store.GetFreeRxList(group.c_str(), free);
            for (const CPXDeviceRX& rx : free)
                if (rx.m_nOnline) list += " " + rx.m_strName;
            std::vector<CPXSceneInfo*> scenes;
            store.GetSceneList(scenes, group.c_str());
            for (const CPXSceneInfo* scene : scenes) {
                for (const auto& cell : scene->m_mapRxCells) {
                    CPXDeviceRX rx;
                    if (store.FindRx(cell.second.c_str(), rx) && rx.m_nOnline) list += " " + cell.second;
                }
            }
        }
        return list;
    }
    for (CTVWallDlg* tile : tiles) {
        if (!tile->m_strRxName.empty()) {
            list += " " + tile->m_strRxName;
        } else if (tile->m_pScene) {
            // The layout the wall shows now, offline receivers included; a cell without a
            // receiver names none.
            for (const auto& cell : tile->m_pScene->m_mapRxCells)
                if (!cell.second.empty()) list += " " + cell.second;
        }
    }
    return list;
}

void CPexoraDlg::SetSinkPower(bool on) {
    const std::wstring& group = m_displayPanel.m_strGroupName;
    std::wstring question;
    if (!group.empty())
        question = FormatLanguageText(Lang(on ? L"NOTIFY_TURN_ON_GROUP_DSP" : L"NOTIFY_TURN_OFF_GROUP_DSP"), group);
    else
        question = Lang(on ? L"NOTIFY_TURN_ON_ALL_DSP" : L"NOTIFY_TURN_OFF_ALL_DSP");
    if (m_displayPanel.m_tiles.empty()) return;
    if (MessageBox(question.c_str(), Lang(L"Notify").c_str(), MB_OKCANCEL) != IDOK) return;
    // The word goes out also without receivers: the node is told all the same.
    const std::string text = std::string(on ? "on" : "off") +
                             SinkPowerReceivers(m_displayPanel.m_nMode, m_displayPanel.m_tiles, *CJsonDataManager::GetInstance());
    if (CJDNetClient* client = CJDNetClient::PeekInstance()) client->SendSinkPower(text.c_str());
}
