// The binary client's reply and notice handlers. Every length and count in a frame comes
// from the node, so each handler reads its whole layout through one bounded reader first
// and changes a store or posts only when every field was really there; a short frame is
// dropped as a whole and the next frame is handled as usual.
//
// kRoutes below is the one list of what the client handles: per message id the handler,
// the window message it posts and what tells the shared handlers apart.
#include "DataOP/BXNetClient.h"

#include "DataOP/BXFrame.h"
#include "DataOP/BXMessages.h"
#include "DataOP/BeReader.h"
#include "DataOP/RuntimeStore.h"
#include "DataOP/SessionStore.h"
#include "app/Helpers.h"
#include "app/LogFile.h"

#include <cassert>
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

// The result word that opens most replies, right behind the header.
bool ReadResult(CBeReader& r, int32_t* result) {
    r.Seek(kBXHeaderSize);
    return r.I32(result);
}

// Reads the fields a layout names, in order, and keeps none of them: 'T' a text field,
// 'W' a 32-bit word. For frames whose content the client has no use for but whose
// shape it still checks.
bool SkipLayout(CBeReader& r, const char* layout) {
    std::string text;
    uint32_t word = 0;
    for (const char* field = layout; *field; ++field) {
        if (*field == 'T') {
            r.Text(&text);
        } else {
            assert(*field == 'W');
            r.U32(&word);
        }
    }
    return r.Ok();
}

// A one-byte count and that many entries, each read by readEntry; true when all of them
// were there.
template <class Entry, class ReadEntry>
bool ReadCounted(CBeReader& r, std::vector<Entry>* entries, ReadEntry readEntry) {
    uint8_t count = 0;
    if (!r.U8(&count)) return false;
    entries->assign(count, Entry());
    for (Entry& e : *entries) readEntry(r, e);
    return r.Ok();
}

// The stored record of (name, device id, alarm type), or a new one for that key.
BXSensorRecord SensorRecordFor(CRuntimeStore* store, const std::wstring& name, int32_t devId, int32_t devType,
                               int32_t alarmType) {
    if (const BXSensorRecord* found = store->FindSensor(name, devId, alarmType)) return *found;
    BXSensorRecord rec;
    rec.SetDevName(name);
    rec.DevId = devId;
    rec.DevType = devType;
    rec.AlarmType = alarmType;
    return rec;
}

// An entry's text as the scene and sensor-handle lists carry it: one byte the client does
// not use, a length word that counts only the bytes that follow, then those bytes.
void ReadEntryText(CBeReader& r, std::string* text) {
    uint32_t length = 0;
    r.Skip(1);
    r.U32(&length);
    r.Bytes(length, text);
}

// The key of a key-learning entry, behind the result and the common device fields.
struct LearningKeyFields {
    std::string name;
    uint8_t number = 0;
    std::string keyText;
};
bool ReadLearningKey(CBeReader& r, LearningKeyFields* key) {
    std::string devName;
    int32_t devId = 0, devType = 0;
    r.Text(&devName);
    r.I32(&devId);
    r.I32(&devType);
    r.Text(&key->name);
    r.U8(&key->number);
    r.Text(&key->keyText);
    return r.Ok();
}

}  // namespace

// Every id not listed here is ignored (0x2009, 0x2301-0x2303, 0x2401-0x2403 among them).
const CBXNetClient::ReplyRoute CBXNetClient::kRoutes[] = {
    { 0x1104, &CBXNetClient::OnStatusChangeNoticeReq, WM_BX_STATUS_CHANGE_NOTICE, 0, nullptr },
    { 0x1127, &CBXNetClient::OnShapeOnly, 0, 0, "TTTWTT" },
    { 0x1128, &CBXNetClient::OnShapeOnly, 0, 0, "TTWTT" },   // the layout request's order
    { 0x2001, &CBXNetClient::OnLoginRsp, WM_BX_LOGIN_RSP, 0, nullptr },
    { 0x2002, &CBXNetClient::OnLogoutRsp, 0, 0, nullptr },
    { 0x2003, &CBXNetClient::OnEnquireLinkRsp, 0, 0, nullptr },
    { 0x2004, &CBXNetClient::OnStateRsp, WM_BX_STATE_RSP, 0, nullptr },
    { 0x2005, &CBXNetClient::OnUrlOrText, WM_BX_DB_URL_RSP, 0, nullptr },
    { 0x2006, &CBXNetClient::OnUrlOrText, WM_BX_TEXT_RSP, kNullTextAllowed, nullptr },
    { 0x2007, &CBXNetClient::OnSceneQueryRsp, 0, 0, nullptr },
    { 0x2008, &CBXNetClient::OnRsp2008, WM_BX_RSP_2008, 0, nullptr },
    { 0x200A, &CBXNetClient::OnSensorHandleQueryRsp, 0, 0, nullptr },
    { 0x200B, &CBXNetClient::OnCommonShapeOnly, 0, 0, "W" },   // sensor handle update
    { 0x200C, &CBXNetClient::OnCommonShapeOnly, 0, 0, "W" },   // sensor handle delete
    { 0x200D, &CBXNetClient::OnKeyLearningRecordRsp, WM_BX_KEY_LEARNING_RSP, 0, nullptr },
    { 0x2103, &CBXNetClient::OnStatusData, WM_BX_STATUS_QUERY_RSP, 0, nullptr },
    { 0x2105, &CBXNetClient::OnSensorPairs, 0, kAlarmCondition, nullptr },
    { 0x2106, &CBXNetClient::OnCommonShapeOnly, 0, 0, "" },    // alarm condition set
    { 0x2107, &CBXNetClient::OnCommonShapeOnly, 0, 0, "" },    // alarm condition cancel
    { 0x2109, &CBXNetClient::OnSensorPairs, 0, 0, nullptr },   // associated handles
    { 0x210A, &CBXNetClient::OnCommonShapeOnly, 0, 0, "" },    // associated handle update
    { 0x210B, &CBXNetClient::OnDeviceParameterSetRsp, WM_BX_DEVICE_PARAMETER_SET_RSP, 0, nullptr },
    { 0x210E, &CBXNetClient::OnKeyLearningRsp, WM_BX_KEY_LEARNING_RSP, 0, nullptr },
    { 0x210F, &CBXNetClient::OnKeyLearningRecordRsp, WM_BX_KEY_LEARNING_RSP, 0, nullptr },
    { 0x2118, &CBXNetClient::OnStatusData, WM_BX_POWER_CONSUMPTION_RSP, 0, nullptr },
    { 0x211C, &CBXNetClient::OnDeviceParameterQueryRsq, 0, 0, nullptr },
    { 0x211D, &CBXNetClient::OnVariableValueQueryRsp, WM_BX_VARIABLE_VALUE_RSP, 0, nullptr },
    { 0x211E, &CBXNetClient::OnRsp211E, WM_BX_RSP_211E, 0, nullptr },
    { 0x211F, &CBXNetClient::OnKeyLearningRecordRsp, WM_BX_KEY_LEARNING_RSP, 0, nullptr },
    { 0x2126, &CBXNetClient::OnVideoWallStatusQueryRsp, 0, 0, "TTWT" },
    { 0x2801, &CBXNetClient::OnNoticeRecord, WM_BX_RSP_2801, 0, nullptr },
    { 0x2803, &CBXNetClient::OnNoticeRecord, WM_BX_RSP_2803, 0, nullptr },
};

const CBXNetClient::ReplyRoute* CBXNetClient::FindRoute(uint32_t msgId) {
    for (const ReplyRoute& route : kRoutes)
        if (route.msgId == msgId) return &route;
    return nullptr;
}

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

bool CBXNetClient::PostResult(const ReplyRoute& route, int32_t result) {
    PostToOwner(route.message, Word(result), 0);
    return true;
}

bool CBXNetClient::ReadCommonPairs(CBeReader& r, RspCommon* c, std::vector<WordPair>* pairs) {
    if (!ParseRsp(r, c)) return false;
    if (c->result != 0) return true;
    return ReadCounted(r, pairs, [](CBeReader& in, WordPair& p) {
        in.U32(&p.first);
        in.U32(&p.second);
    });
}

bool CBXNetClient::OnStatusChangeNoticeReq(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    NoticeCommon n;
    if (!ParseNotice(r, &n)) return false;
    const size_t pairsAt = r.Offset();
    if (!r.Skip(size_t(n.count) * 8)) return false;
    if (n.count == 0) return true;
    HWND owner = LiveOwner();
    if (!owner) return true;
    const size_t blockLen = length - kBXHeaderSize;
    unsigned char* block = BXNewStatusBlock(blockLen);
    if (!block) return true;
    memcpy(block, frame + kBXHeaderSize, blockLen);
    // The receiver reads the pairs as host numbers; the rest of the block stays as sent.
    unsigned char* pairs = block + (pairsAt - kBXHeaderSize);
    for (size_t i = 0; i < size_t(n.count) * 2; ++i) {
        uint32_t v = 0;
        CBeReader word(pairs + i * 4, 4);
        word.U32(&v);
        memcpy(pairs + i * 4, &v, 4);
    }
    if (!::PostMessageW(owner, route.message, Word(n.devType), reinterpret_cast<LPARAM>(block)))
        BXFreeStatusBlock(reinterpret_cast<LPARAM>(block));
    return true;
}

bool CBXNetClient::OnShapeOnly(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    r.Seek(kBXHeaderSize);
    return SkipLayout(r, route.layout);
}

bool CBXNetClient::OnCommonShapeOnly(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    return SkipLayout(r, route.layout);
}

bool CBXNetClient::OnLoginRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result == 0) {
        // Keep-alives start from here even before the node sends anything else.
        m_dwLastActive = Now();
        m_bLoggedIn = 1;
    }
    return PostResult(route, result);
}

bool CBXNetClient::OnLogoutRsp(const char* frame, uint32_t length, const ReplyRoute&) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    m_bLoggedIn = 0;
    return true;
}

bool CBXNetClient::OnEnquireLinkRsp(const char* frame, uint32_t length, const ReplyRoute&) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    CLogFile::GetInstance()->Write("e_NetID_EnquireLinkRsp Ret = %d", result);
    return true;
}

bool CBXNetClient::OnStateRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result != 0) return PostResult(route, result);
    uint8_t tag = 0;
    if (!r.U8(&tag)) return false;
    if (tag != 1) {
        PostToOwner(route.message, 1, 0);
        return true;
    }
    uint32_t request = 0, state = 0;
    r.U32(&request);
    r.U32(&state);
    if (!r.Ok()) return false;
    int kind = 0;
    if (request == 0x1001 && state == 1) kind = 1;
    else if (request == 0x1001 && state == 2) kind = 2;
    else if (request == 0x1001 && state == 3) kind = 4;
    else if (request == 0x1002 && state == 2) kind = 3;
    PostToOwner(route.message, kind == 0 ? 1 : 0, kind);
    return true;
}

bool CBXNetClient::OnUrlOrText(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    uint32_t len = 0;
    if (!ReadResult(r, &result)) return false;
    if (result != 0) return true;
    r.Skip(1);
    if (!r.U32(&len)) return false;
    if (len == 0 && (route.flags & kNullTextAllowed)) {
        PostToOwner(route.message, 0, 0);
        return true;
    }
    std::string text;
    if (len < 4 || !r.Bytes(len - 4, &text)) return false;
    char* copy = BXNewPostedText(text.data(), text.size(), len);
    if (!PostToOwner(route.message, 0, reinterpret_cast<LPARAM>(copy))) BXFreePostedText(reinterpret_cast<LPARAM>(copy));
    return true;
}

bool CBXNetClient::OnSceneQueryRsp(const char* frame, uint32_t length, const ReplyRoute&) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result != 0) return true;
    struct Entry { uint8_t number; std::string name; };
    std::vector<Entry> entries;
    const bool whole = ReadCounted(r, &entries, [](CBeReader& in, Entry& e) {
        in.U8(&e.number);
        ReadEntryText(in, &e.name);
    });
    if (!whole) return false;

    CRuntimeStore* store = CRuntimeStore::GetInstance();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.number == 0 || !store->IsSceneInProject(e.number)) {
            WriteLog(kLogError, kSourceFile, "CBXNetClient::OnSceneQueryRsp", __LINE__, "Scene[%d] is not in project.",
                     int(e.number));
            continue;
        }
        store->SetSceneName(DecodeNodeText(e.name), e.number);
        WriteLog(kLogDebug, kSourceFile, "CBXNetClient::OnSceneQueryRsp", __LINE__,
                 "e_NetID_SceneQueryRsp CurRecvIndex = %d SceneTotal = %d, SceneNo = %d, Scene = %s ", int(i),
                 int(entries.size()), int(e.number), e.name.c_str());
    }
    return true;
}

bool CBXNetClient::OnRsp2008(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result == 1) PostToOwner(route.message, Word(BXReadHeader(frame).word4), 1);
    return true;
}

bool CBXNetClient::OnSensorHandleQueryRsp(const char* frame, uint32_t length, const ReplyRoute&) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    if (c.result != 0) return true;
    struct Entry { int32_t alarmType; std::string action; };
    std::vector<Entry> entries;
    const bool whole = ReadCounted(r, &entries, [](CBeReader& in, Entry& e) {
        in.I32(&e.alarmType);
        ReadEntryText(in, &e.action);
    });
    if (!whole) return false;

    CRuntimeStore* store = CRuntimeStore::GetInstance();
    const std::wstring name = AnsiToWString(c.devName.c_str());
    for (const Entry& e : entries) {
        BXSensorRecord rec = SensorRecordFor(store, name, c.devId, c.devType, e.alarmType);
        rec.ActionOP = DecodeNodeText(e.action);
        store->UpsertSensor(rec);
        WriteLog(kLogDebug, kSourceFile, "CBXNetClient::OnSensorHandleQueryRsp", __LINE__,
                 "e_NetID_SensorHandleQueryRsp DevType=%d[0X%04X], AlarmType=%d IsAlarm=%d IsAction=%d ActionOP = %s",
                 c.devType, unsigned(c.devType), rec.AlarmType, rec.IsAlarm, rec.IsAction, e.action.c_str());
    }
    return true;
}

bool CBXNetClient::OnDeviceParameterSetRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    return PostResult(route, c.result);
}

bool CBXNetClient::OnSensorPairs(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    RspCommon c;
    std::vector<WordPair> pairs;
    if (!ReadCommonPairs(r, &c, &pairs)) return false;
    if (c.result != 0) return true;

    CRuntimeStore* store = CRuntimeStore::GetInstance();
    const std::wstring name = AnsiToWString(c.devName.c_str());
    for (const WordPair& p : pairs) {
        const int32_t alarmType = static_cast<int32_t>(p.first), value = static_cast<int32_t>(p.second);
        BXSensorRecord rec = SensorRecordFor(store, name, c.devId, c.devType, alarmType);
        if (route.flags & kAlarmCondition) {
            rec.IsAlarm = 1;
            rec.AlarmCondition = value;
        } else {
            rec.IsAction = value;
        }
        store->UpsertSensor(rec);
    }
    return true;
}

bool CBXNetClient::OnStatusData(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    RspCommon c;
    if (!ParseRsp(r, &c)) return false;
    if (c.result != 0) {
        PostToOwner(route.message, 0, 0);
        return true;
    }
    uint32_t value = 0;
    r.Skip(1);
    r.Skip(4);
    if (!r.U32(&value)) return false;
    PostToOwner(route.message, Word(c.devType), Long(value));
    return true;
}

bool CBXNetClient::OnDeviceParameterQueryRsq(const char* frame, uint32_t length, const ReplyRoute&) {
    CBeReader r(frame, length);
    RspCommon c;
    std::vector<WordPair> pairs;
    if (!ReadCommonPairs(r, &c, &pairs)) return false;
    if (c.result != 0) return true;

    uint32_t handle = c.devType == 0x1007 ? 0xEFFFFFFF : 0;
    if (const BXDeviceRecord* d = CRuntimeStore::GetInstance()->FindDevice(AnsiToWString(c.devName.c_str()), c.devId))
        handle = d->handle;
    for (const WordPair& p : pairs) {
        UINT message = 0;
        if (!BXParameterMessageId(p.first, &message)) {
            CLogFile::GetInstance()->Write("Device parameter %u has no message of its own; dropped", p.first);
            continue;
        }
        PostToOwner(message, Word(handle), Long(p.second));
    }
    return true;
}

bool CBXNetClient::OnVariableValueQueryRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    uint32_t varSN = 0, textLen = 0;
    std::string text;
    ReadResult(r, &result);
    r.U32(&varSN);
    r.Skip(4);
    r.U32(&textLen);
    if (textLen >= 4) r.Bytes(textLen - 4, &text);
    if (!r.Ok()) return false;

    std::wstring value;
    if (result == 0 && textLen >= 4) {
        value = Utf8ToWide(text.c_str());
        CSessionStore::GetInstance()->SetVariableValue(varSN, value);
    }
    wchar_t line[512];
    _snwprintf(line, sizeof(line) / sizeof(line[0]) - 1, L"OnVariableValueQueryRsp nRet = %d VarSN=%u VarValue=%ls",
               result, varSN, value.c_str());
    line[sizeof(line) / sizeof(line[0]) - 1] = 0;
    ::OutputDebugStringW(line);
    PostToOwner(route.message, Word(varSN), Long(result));
    return true;
}

bool CBXNetClient::OnRsp211E(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    uint32_t number = 0, unused = 0;
    ReadResult(r, &result);
    r.U32(&number);
    r.U32(&unused);
    if (!r.Ok()) return false;
    PostToOwner(route.message, Word(number), Long(result));
    return true;
}

bool CBXNetClient::OnVideoWallStatusQueryRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result != 0) return true;
    return SkipLayout(r, route.layout);
}

bool CBXNetClient::OnKeyLearningRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result == 0) {
        LearningKeyFields k;
        uint32_t w1 = 0, w2 = 0;
        ReadLearningKey(r, &k);
        r.U32(&w1);
        r.U32(&w2);
        if (!r.Ok()) return false;

        CSessionStore* session = CSessionStore::GetInstance();
        const CBXKeyLearning key(k.name, k.number, WStringToUtf8(Utf8ToWide(k.keyText.c_str())));
        if (w1 == 0 && w2 == 0) {
            session->EraseLearning(key);
        } else {
            CBXLearningValue value;   // stays new when the key has no entry yet
            session->GetLearning(key, &value);
            value.m_first = w1;
            value.m_second = w2;
            session->SetLearning(key, value, false);
        }
    }
    return PostResult(route, result);
}

bool CBXNetClient::OnKeyLearningRecordRsp(const char* frame, uint32_t length, const ReplyRoute& route) {
    CBeReader r(frame, length);
    int32_t result = 0;
    if (!ReadResult(r, &result)) return false;
    if (result != 0) return PostResult(route, result);
    LearningKeyFields k;
    std::string data;
    uint32_t w1 = 0, w2 = 0;
    ReadLearningKey(r, &k);
    r.Text(&data);
    r.U32(&w1);
    r.U32(&w2);
    if (!r.Ok()) return false;

    CSessionStore* session = CSessionStore::GetInstance();
    const CBXKeyLearning key(k.name, k.number, k.keyText);
    if (w1 == 0 && w2 == 0) {
        session->EraseLearning(key);
        PostToOwner(route.message, Word(0xFFFFFFFFu), 0);
        return true;
    }
    CBXLearningValue value(w1, w2, data);
    value.m_fourth = 2;
    session->SetLearning(key, value, true);
    PostToOwner(route.message, 0, 0);
    return true;
}

bool CBXNetClient::OnNoticeRecord(const char* frame, uint32_t length, const ReplyRoute& route) {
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
    if (!owner) return true;
    BXNoticeRecord* rec = new BXNoticeRecord();
    rec->text1 = text1;
    rec->number1 = n1;
    rec->number2 = n2;
    rec->number3 = n3;
    rec->text2 = text2;
    if (!::PostMessageW(owner, route.message, 0, reinterpret_cast<LPARAM>(rec))) delete rec;
    return true;
}
