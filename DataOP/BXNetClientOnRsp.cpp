// The binary client's reply and notice handlers. Every length and count in a frame comes
// from the node, so each handler reads its whole layout through one bounded reader first
// and changes a store or posts only when every field was really there; a short frame is
// dropped as a whole and the next frame is handled as usual.
#include "DataOP/BXNetClient.h"

#include "DataOP/BXFrame.h"
#include "DataOP/BXMessages.h"
#include "DataOP/BeReader.h"
#include "DataOP/RuntimeStore.h"
#include "DataOP/SessionStore.h"
#include "app/Helpers.h"
#include "app/LogFile.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

const char kSourceFile[] = "DataOP\\BXNetClientOnRsp.cpp";
enum { kLogDebug = 1, kLogError = 4 };

WPARAM Word(uint32_t v) { return static_cast<WPARAM>(v); }
// Goes through uint32_t so that a negative number is not sign-extended in a 64-bit build: -1
// travels as 0xFFFFFFFF.
WPARAM Word(int32_t v) { return static_cast<WPARAM>(static_cast<uint32_t>(v)); }
LPARAM Long(uint32_t v) { return static_cast<LPARAM>(v); }
// For the same reason -1 arrives as 4294967295 in a 64-bit LPARAM; the receiver has to narrow it
// to 32 bits to see the sign again.
LPARAM Long(int32_t v) { return static_cast<LPARAM>(static_cast<uint32_t>(v)); }

// Names and action texts: UTF-8 when they look like multi-byte UTF-8, else the ANSI code
// page; the node writes a line break before its 0XFF marks, which the client shows as "@".
std::wstring DecodeNodeText(const std::string& bytes) {
    std::wstring w = IsUtf8Text(bytes.c_str()) ? Utf8ToWide(bytes.c_str()) : AnsiToWString(bytes.c_str());
    static const wchar_t kFrom[] = L"\r\n0XFF";
    static const wchar_t kTo[] = L"@0XFF";
    // The search goes on behind the mark just written. The letter A, a line break and 0XFF become
    // A@0XFF, and the next find starts at index 6.
    for (size_t at = w.find(kFrom); at != std::wstring::npos; at = w.find(kFrom, at + wcslen(kTo)))
        w.replace(at, wcslen(kFrom), kTo);
    return w;
}

}  // namespace

bool CBXNetClient::ParseRsp(CBeReader& r, RspCommon* out) {
    // The single reads go unchecked because Ok() at the end answers for all of them. On success
    // the reader stands just behind the device type, where the callers continue with their own
    // fields.
    r.Seek(kBXHeaderSize);
    r.I32(&out->result);
    r.Text(&out->devName);
    r.I32(&out->devId);
    r.I32(&out->devType);
    return r.Ok();
}

bool CBXNetClient::ParseNotice(CBeReader& r, NoticeCommon* out) {
    // A notice has no result word, so the name comes straight after the header; the count byte is
    // last and the counted pairs follow it.
    r.Seek(kBXHeaderSize);
    r.Text(&out->devName);
    r.I32(&out->devId);
    r.I32(&out->devType);
    r.U8(&out->count);
    return r.Ok();
}

bool CBXNetClient::OnStatusChangeNoticeReq(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    NoticeCommon n;
    if (!ParseNotice(r, &n)) return false;
    const size_t pairsAt = r.Offset();
    // Each pair is two words, so 3 pairs need 24 bytes. This test is what lets the loop below
    // rewrite the pairs in the block without a bounds check of its own.
    if (!r.Skip(size_t(n.count) * 8)) return false;
    if (n.count == 0) return true;
    HWND owner = LiveOwner();
    if (!owner) return true;
    const size_t blockLen = length - kBXHeaderSize;
    unsigned char* block = BXNewStatusBlock(blockLen);
    // The frame was well formed, so running out of memory loses the notice without counting the
    // frame as malformed.
    if (!block) return true;
    memcpy(block, frame + kBXHeaderSize, blockLen);
    // The receiver reads the pairs as host numbers; the rest of the block stays as sent.
    unsigned char* pairs = block + (pairsAt - kBXHeaderSize);
    for (size_t i = 0; i < size_t(n.count) * 2; ++i) {
        uint32_t v = 0;
        CBeReader word(pairs + i * 4, 4);
        word.U32(&v);
        // Copied bytewise because the name before the pairs can leave them unaligned. 00 00 00 05
        // becomes the host's 5 in the same four bytes.
        memcpy(pairs + i * 4, &v, 4);
    }
    // Once posted, the block belongs to the receiver and must not be touched here; if the window
    // went away or its queue is full, it is still ours to free.
    if (!::PostMessageW(owner, WM_BX_STATUS_CHANGE_NOTICE, Word(n.devType), reinterpret_cast<LPARAM>(block)))
        BXFreeStatusBlock(reinterpret_cast<LPARAM>(block));
    return true;
}

// Walks the layout without using it: each text overwrites the last, and the sole effect is that a
// short frame is counted as dropped.
bool CBXNetClient::OnNotice1127(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    std::string text;
    uint32_t number = 0;
    r.Seek(kBXHeaderSize);
    r.Text(&text);
    r.Text(&text);
    r.Text(&text);
    r.U32(&number);
    r.Text(&text);
    r.Text(&text);
    return r.Ok();
}

// The same walk for the field order that BXBuildWallLayout writes: two texts, a number, two texts.
bool CBXNetClient::OnLayoutNotice(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    std::string text;
    uint32_t number = 0;
    r.Seek(kBXHeaderSize);
    r.Text(&text);
    r.Text(&text);
    r.U32(&number);
    r.Text(&text);
    r.Text(&text);
    return r.Ok();
}

bool CBXNetClient::OnLoginRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    // Only 0 logs in, but the result is posted either way, so the owner hears of a refusal too.
    if (result == 0) {
        // Keep-alives start from here even before the node sends anything else.
        m_dwLastActive = Now();
        m_bLoggedIn = 1;
    }
    PostToOwner(WM_BX_LOGIN_RSP, Word(result), 0);
    return true;
}

bool CBXNetClient::OnLogoutRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    // Cleared whatever the result was, so the next SendLogin sends a real request.
    m_bLoggedIn = 0;
    return true;
}

bool CBXNetClient::OnEnquireLinkRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    CLogFile::GetInstance()->Write("e_NetID_EnquireLinkRsp Ret = %d", result);
    return true;
}

bool CBXNetClient::OnStateRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    // A failed reply may end after the result, so the remaining fields are not asked for.
    if (result != 0) {
        PostToOwner(WM_BX_STATE_RSP, Word(result), 0);
        return true;
    }
    uint8_t tag = 0;
    if (!r.U8(&tag)) return false;
    if (tag != 1) {
        PostToOwner(WM_BX_STATE_RSP, 1, 0);
        return true;
    }
    uint32_t request = 0, state = 0;
    r.U32(&request);
    r.U32(&state);
    if (!r.Ok()) return false;
    // Kind 0 stands for a pair not listed here and is posted with wParam 1. Request 0x1001 with
    // state 3 posts 0 and 4; 0x1002 with state 1 posts 1 and 0.
    int kind = 0;
    if (request == 0x1001 && state == 1) kind = 1;
    else if (request == 0x1001 && state == 2) kind = 2;
    else if (request == 0x1001 && state == 3) kind = 4;
    else if (request == 0x1002 && state == 2) kind = 3;
    PostToOwner(WM_BX_STATE_RSP, kind == 0 ? 1 : 0, kind);
    return true;
}

bool CBXNetClient::OnUrlOrText(const char* frame, uint32_t length, UINT message, bool nullTextAllowed) {
    CBeReader r(frame, length);
    int32_t result = 0;
    uint32_t len = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    if (result != 0) return true;
    r.Skip(1);
    if (!r.U32(&len)) return false;
    // Length 0 means no text where the caller allows it; otherwise it falls to the test below,
    // which refuses lengths 0 to 3.
    if (len == 0 && nullTextAllowed) {
        PostToOwner(message, 0, 0);
        return true;
    }
    std::string text;
    // The length counts its own four bytes, so 10 announces 6 bytes of text. The test for 4 comes
    // first, since the unsigned subtraction would wrap for less.
    if (len < 4 || !r.Bytes(len - 4, &text)) return false;
    // A capacity of len leaves four zero bytes behind the text, so the copy is terminated even
    // though the frame's text is not.
    char* copy = BXNewPostedText(text.data(), text.size(), len);
    if (!PostToOwner(message, 0, reinterpret_cast<LPARAM>(copy))) BXFreePostedText(reinterpret_cast<LPARAM>(copy));
    return true;
}

bool CBXNetClient::OnDbUrlRsp(const char* frame, uint32_t length) {
    return OnUrlOrText(frame, length, WM_BX_DB_URL_RSP, false);
}

bool CBXNetClient::OnTextRsp(const char* frame, uint32_t length) {
    return OnUrlOrText(frame, length, WM_BX_TEXT_RSP, true);
}

bool CBXNetClient::OnSceneQueryRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    if (result != 0) return true;
    uint8_t count = 0;
    if (!r.U8(&count)) return false;
    struct Entry { uint8_t number; std::string name; };
    // The count is one byte, so no frame can ask for more than 255 entries, however short it is.
    std::vector<Entry> entries(count);
    for (Entry& e : entries) {
        uint32_t nameLen = 0;
        r.U8(&e.number);
        r.Skip(1);
        // This length counts the name alone, without its own four bytes as a BXTextField would: 5
        // means five bytes follow.
        r.U32(&nameLen);
        r.Bytes(nameLen, &e.name);
    }
    // Nothing has reached the store yet; a list cut short in its last entry leaves the earlier
    // names unchanged too.
    if (!r.Ok()) return false;

    CRuntimeStore* store = CRuntimeStore::GetInstance();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // An unknown scene costs its own entry only; the others are still stored.
        if (e.number == 0 || !store->IsSceneInProject(e.number)) {
            WriteLog(kLogError, kSourceFile, "CBXNetClient::OnSceneQueryRsp", __LINE__, "Scene[%d] is not in project.",
                     int(e.number));
            continue;
        }
        store->SetSceneName(DecodeNodeText(e.name), e.number);
        WriteLog(kLogDebug, kSourceFile, "CBXNetClient::OnSceneQueryRsp", __LINE__,
                 "e_NetID_SceneQueryRsp CurRecvIndex = %d SceneTotal = %d, SceneNo = %d, Scene = %s ", int(i),
                 int(count), int(e.number), e.name.c_str());
    }
    return true;
}

bool CBXNetClient::OnRsp2008(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    // Here 1 is the result that gets posted, and the number comes from the header, not the body.
    if (result == 1) PostToOwner(WM_BX_RSP_2008, Word(BXReadHeader(frame).word4), 1);
    return true;
}

bool CBXNetClient::OnSensorHandleQueryRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    if (c.result != 0) return true;
    uint8_t count = 0;
    if (!r.U8(&count)) return false;
    struct Entry { int32_t alarmType; std::string action; };
    std::vector<Entry> entries(count);
    for (Entry& e : entries) {
        uint32_t textLen = 0;
        r.I32(&e.alarmType);
        r.Skip(1);
        r.U32(&textLen);
        r.Bytes(textLen, &e.action);
    }
    if (!r.Ok()) return false;

    CRuntimeStore* store = CRuntimeStore::GetInstance();
    // OnSensorPairs converts the device name the same way. The two must agree, or replies about
    // one sensor could end in separate records.
    const std::wstring name = AnsiToWString(c.devName.c_str());
    for (const Entry& e : entries) {
        BXSensorRecord rec;
        if (const BXSensorRecord* found = store->FindSensor(name, c.devId, e.alarmType)) {
            // Starting from the stored record keeps what other replies filled in, such as IsAlarm
            // and AlarmCondition; the entry replaces ActionOP alone.
            rec = *found;
        } else {
            rec.SetDevName(name);
            rec.DevId = c.devId;
            rec.DevType = c.devType;
            rec.AlarmType = e.alarmType;
        }
        rec.ActionOP = DecodeNodeText(e.action);
        store->UpsertSensor(rec);
        WriteLog(kLogDebug, kSourceFile, "CBXNetClient::OnSensorHandleQueryRsp", __LINE__,
                 "e_NetID_SensorHandleQueryRsp DevType=%d[0X%04X], AlarmType=%d IsAlarm=%d IsAction=%d ActionOP = %s",
                 c.devType, unsigned(c.devType), rec.AlarmType, rec.IsAlarm, rec.IsAction, e.action.c_str());
    }
    return true;
}

bool CBXNetClient::OnCommonOnly(const char* frame, uint32_t length, size_t extraWords) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    // The result is not looked at. The skip demands the further words the message must carry, so a
    // frame without them counts as malformed.
    return r.Skip(extraWords * 4);
}

bool CBXNetClient::OnSensorHandleUpdateRsp(const char* frame, uint32_t length) {
    return OnCommonOnly(frame, length, 1);
}

bool CBXNetClient::OnSensorHandleDeleteRsp(const char* frame, uint32_t length) {
    return OnCommonOnly(frame, length, 1);
}

bool CBXNetClient::OnSensorAlarmConditionSetRsp(const char* frame, uint32_t length) {
    return OnCommonOnly(frame, length, 0);
}

bool CBXNetClient::OnSensorAlarmConditionConcelRsp(const char* frame, uint32_t length) {
    return OnCommonOnly(frame, length, 0);
}

bool CBXNetClient::OnSensorAssociateHandleUpdateRsp(const char* frame, uint32_t length) {
    return OnCommonOnly(frame, length, 0);
}

bool CBXNetClient::OnDeviceParameterSetRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    PostToOwner(WM_BX_DEVICE_PARAMETER_SET_RSP, Word(c.result), 0);
    return true;
}

bool CBXNetClient::OnSensorPairs(const char* frame, uint32_t length, bool alarmCondition) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    if (c.result != 0) return true;
    uint8_t count = 0;
    if (!r.U8(&count)) return false;
    struct Pair { int32_t alarmType; int32_t value; };
    std::vector<Pair> pairs(count);
    for (Pair& p : pairs) {
        r.I32(&p.alarmType);
        r.I32(&p.value);
    }
    if (!r.Ok()) return false;

    CRuntimeStore* store = CRuntimeStore::GetInstance();
    const std::wstring name = AnsiToWString(c.devName.c_str());
    for (const Pair& p : pairs) {
        BXSensorRecord rec;
        if (const BXSensorRecord* found = store->FindSensor(name, c.devId, p.alarmType)) {
            rec = *found;
        } else {
            rec.SetDevName(name);
            rec.DevId = c.devId;
            rec.DevType = c.devType;
            rec.AlarmType = p.alarmType;
        }
        // The two replies fill different fields of one record, so neither undoes the other. A
        // value of 30 sets IsAlarm to 1 and AlarmCondition to 30 in the first case, and IsAction
        // to 30 in the second.
        if (alarmCondition) {
            rec.IsAlarm = 1;
            rec.AlarmCondition = p.value;
        } else {
            rec.IsAction = p.value;
        }
        store->UpsertSensor(rec);
    }
    return true;
}

bool CBXNetClient::OnSensorAlarmConditionQueryRsp(const char* frame, uint32_t length) {
    return OnSensorPairs(frame, length, true);
}

bool CBXNetClient::OnSensorAssociateHandleQueryRsp(const char* frame, uint32_t length) {
    return OnSensorPairs(frame, length, false);
}

bool CBXNetClient::OnStatusData(const char* frame, uint32_t length, UINT message) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    if (c.result != 0) {
        PostToOwner(message, 0, 0);
        return true;
    }
    uint32_t value = 0;
    // Five bytes lie between the common body and the value; they must be there but are not used.
    r.Skip(1);
    r.Skip(4);
    if (!r.U32(&value)) return false;
    PostToOwner(message, Word(c.devType), Long(value));
    return true;
}

bool CBXNetClient::OnStatusQueryRsp(const char* frame, uint32_t length) {
    return OnStatusData(frame, length, WM_BX_STATUS_QUERY_RSP);
}

bool CBXNetClient::OnPowerConsumptionQueryRsp(const char* frame, uint32_t length) {
    return OnStatusData(frame, length, WM_BX_POWER_CONSUMPTION_RSP);
}

bool CBXNetClient::OnDeviceParameterQueryRsq(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    if (c.result != 0) return true;
    uint8_t count = 0;
    if (!r.U8(&count)) return false;
    struct Pair { uint32_t parameter; uint32_t value; };
    std::vector<Pair> pairs(count);
    for (Pair& p : pairs) {
        r.U32(&p.parameter);
        r.U32(&p.value);
    }
    if (!r.Ok()) return false;

    // Used when the store has no such device: 0xEFFFFFFF for type 0x1007 and 0 for others. A found
    // record overrides it.
    uint32_t handle = c.devType == 0x1007 ? 0xEFFFFFFF : 0;
    if (const BXDeviceRecord* d = CRuntimeStore::GetInstance()->FindDevice(AnsiToWString(c.devName.c_str()), c.devId))
        handle = d->handle;
    for (const Pair& p : pairs) {
        UINT message = 0;
        // The pair's number comes from the node and selects the message. 10 posts message 3044; 5
        // would be 3039, which carries a pointer, so that pair is skipped and the next one still
        // goes out.
        if (!BXParameterMessageId(p.parameter, &message)) {
            CLogFile::GetInstance()->Write("Device parameter %u has no message of its own; dropped", p.parameter);
            continue;
        }
        PostToOwner(message, Word(handle), Long(p.value));
    }
    return true;
}

bool CBXNetClient::OnVariableValueQueryRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    uint32_t varSN = 0, textLen = 0;
    std::string text;
    r.Seek(kBXHeaderSize);
    r.I32(&result);
    r.U32(&varSN);
    r.Skip(4);
    r.U32(&textLen);
    // Lengths 0 to 3 count as no text, which is accepted here. The variable is then not stored,
    // while the message below is still posted.
    if (textLen >= 4) r.Bytes(textLen - 4, &text);
    if (!r.Ok()) return false;

    std::wstring value;
    if (result == 0 && textLen >= 4) {
        value = Utf8ToWide(text.c_str());
        // Stored before the post, because the message carries the number and result but not the
        // value.
        CSessionStore::GetInstance()->SetVariableValue(varSN, value);
    }
    wchar_t line[512];
    // _snwprintf writes no terminator when the line is cut, so it may fill 511 characters and the
    // last element is set to zero by hand.
    _snwprintf(line, sizeof(line) / sizeof(line[0]) - 1, L"OnVariableValueQueryRsp nRet = %d VarSN=%u VarValue=%ls",
               result, varSN, value.c_str());
    line[sizeof(line) / sizeof(line[0]) - 1] = 0;
    ::OutputDebugStringW(line);
    PostToOwner(WM_BX_VARIABLE_VALUE_RSP, Word(varSN), Long(result));
    return true;
}

bool CBXNetClient::OnRsp211E(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    uint32_t number = 0, unused = 0;
    r.Seek(kBXHeaderSize);
    r.I32(&result);
    r.U32(&number);
    r.U32(&unused);
    if (!r.Ok()) return false;
    PostToOwner(WM_BX_RSP_211E, Word(number), Long(result));
    return true;
}

bool CBXNetClient::OnVideoWallStatusQueryRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    if (result != 0) return true;
    std::string text;
    uint32_t number = 0;
    r.Text(&text);
    r.Text(&text);
    r.U32(&number);
    r.Text(&text);
    return r.Ok();
}

bool CBXNetClient::OnKeyLearningRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    if (result == 0) {
        std::string devName, name, keyText;
        int32_t devId = 0, devType = 0;
        uint8_t number = 0;
        uint32_t w1 = 0, w2 = 0;
        r.Text(&devName);
        r.I32(&devId);
        r.I32(&devType);
        r.Text(&name);
        r.U8(&number);
        r.Text(&keyText);
        r.U32(&w1);
        r.U32(&w2);
        if (!r.Ok()) return false;

        CSessionStore* session = CSessionStore::GetInstance();
        const CBXKeyLearning key(name, number, WStringToUtf8(Utf8ToWide(keyText.c_str())));
        // Two zero words remove the entry; one nonzero word is enough to keep or create it.
        if (w1 == 0 && w2 == 0) {
            session->EraseLearning(key);
        } else {
            CBXLearningValue value;   // stays new when the key has no entry yet
            // An entry already there lends its third and fourth numbers and both texts, so this
            // reply changes the first two numbers alone.
            session->GetLearning(key, &value);
            value.m_first = w1;
            value.m_second = w2;
            session->SetLearning(key, value, false);
        }
    }
    // Posted after the store calls, so an owner that looks the key up on this message does so
    // after the update.
    PostToOwner(WM_BX_KEY_LEARNING_RSP, Word(result), 0);
    return true;
}

bool CBXNetClient::OnKeyLearningRecordRsp(const char* frame, uint32_t length) {
    CBeReader r(frame, length);
    int32_t result = 0;
    r.Seek(kBXHeaderSize);
    if (!r.I32(&result)) return false;
    if (result != 0) {
        PostToOwner(WM_BX_KEY_LEARNING_RSP, Word(result), 0);
        return true;
    }
    std::string devName, name, keyText, data;
    int32_t devId = 0, devType = 0;
    uint8_t number = 0;
    uint32_t w1 = 0, w2 = 0;
    r.Text(&devName);
    r.I32(&devId);
    r.I32(&devType);
    r.Text(&name);
    r.U8(&number);
    r.Text(&keyText);
    r.Text(&data);
    r.U32(&w1);
    r.U32(&w2);
    if (!r.Ok()) return false;

    CSessionStore* session = CSessionStore::GetInstance();
    const CBXKeyLearning key(name, number, keyText);
    if (w1 == 0 && w2 == 0) {
        session->EraseLearning(key);
        // 0xFFFFFFFF tells the owner that the reply succeeded but the entry was removed; a stored
        // entry is posted as 0.
        PostToOwner(WM_BX_KEY_LEARNING_RSP, Word(0xFFFFFFFFu), 0);
        return true;
    }
    // Built anew, not from the stored entry as in OnKeyLearningRsp: the third number is 0 and the
    // first text empty.
    CBXLearningValue value(w1, w2, data);
    value.m_fourth = 2;
    session->SetLearning(key, value, true);
    PostToOwner(WM_BX_KEY_LEARNING_RSP, 0, 0);
    return true;
}

bool CBXNetClient::OnNoticeRecord(const char* frame, uint32_t length, UINT message) {
    CBeReader r(frame, length);
    std::string text1, text2;
    uint32_t n1 = 0, n2 = 0, n3 = 0;
    r.Seek(kBXHeaderSize);
    r.Text(&text1);
    r.U32(&n1);
    r.U32(&n2);
    r.U32(&n3);
    r.Text(&text2);
    if (!r.Ok()) return false;
    HWND owner = LiveOwner();
    // Without a live window nobody would delete the record, so none is made; the frame still
    // counts as handled.
    if (!owner) return true;
    BXNoticeRecord* rec = new BXNoticeRecord();
    rec->text1 = text1;
    rec->number1 = n1;
    rec->number2 = n2;
    rec->number3 = n3;
    rec->text2 = text2;
    if (!::PostMessageW(owner, message, 0, reinterpret_cast<LPARAM>(rec))) delete rec;
    return true;
}

bool CBXNetClient::OnNotice2801(const char* frame, uint32_t length) {
    return OnNoticeRecord(frame, length, WM_BX_RSP_2801);
}

bool CBXNetClient::OnNotice2803(const char* frame, uint32_t length) {
    return OnNoticeRecord(frame, length, WM_BX_RSP_2803);
}
