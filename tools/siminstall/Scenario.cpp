/*
 * Turns a JSON scenario file into the settings the simulated installation runs on, and parses one
 * named flag from text. LoadScenario reads and parses the file, copies the node settings over the
 * defaults, then takes the device and scene documents either inline or from files beside the
 * scenario. The "misbehave" entries go through SetFlag, which the node's "set" control command
 * calls as well, so both accept the same names and values. Failures come back as false with a text
 * in error, while a JSON value of an unsuitable type makes JsonCpp throw, so callers need a catch.
 */
#include "tools/siminstall/Scenario.h"

#include <windows.h>
#include <cstdio>
#include <memory>

namespace {

bool ReadWholeFile(const std::wstring& path, std::string& text) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    text.clear();
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    fclose(f);
    return true;
}

// The error pointer may be null. It is written only on failure, so a text already there survives a
// successful parse.
bool ParseJson(const std::string& text, Json::Value& value, std::string* error) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return true;
    if (error) *error = errors;
    return false;
}

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The length -1 makes the count include the terminator: "ab" gives n = 3 and a string of 2. An
// empty input gives n = 1 and a failed conversion 0, and both end as an empty string.
std::wstring Widen(const std::string& s) {
    int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
    return w;
}

bool IsAbsolute(const std::string& p) {
    return (p.size() > 1 && p[1] == ':') || (!p.empty() && (p[0] == '\\' || p[0] == '/'));
}

// A document given inline or by a file name beside the scenario.
bool LoadDocument(const Json::Value& root, const char* inlineKey, const char* fileKey, const std::wstring& folder,
                  Json::Value& out, std::string* error) {
    // The inline document wins when both keys are present; the file is then not opened.
    if (root.isMember(inlineKey)) {
        out = root[inlineKey];
        return true;
    }
    // With neither key, out keeps what the caller put there, which for a fresh Scenario is an
    // empty array.
    if (!root.isMember(fileKey)) return true;
    const std::string name = root[fileKey].asString();
    const std::wstring path = IsAbsolute(name) ? Widen(name) : folder + Widen(name);
    std::string text;
    if (!ReadWholeFile(path, text)) {
        if (error) *error = "cannot read " + name;
        return false;
    }
    if (!ParseJson(text, out, error)) {
        if (error) *error = name + ": " + *error;
        return false;
    }
    return true;
}

// On an unknown word out stays untouched, so a rejected "set" leaves the flag as it was.
bool ParseBool(const std::string& v, bool& out) {
    if (v == "1" || v == "on" || v == "true") return out = true, true;
    if (v == "0" || v == "off" || v == "false") return out = false, true;
    return false;
}

}  // namespace

bool SetFlag(SimFlags& flags, const std::string& name, const std::string& value) {
    if (name == "silent") return ParseBool(value, flags.silent);
    if (name == "closeAfterGreeting") return ParseBool(value, flags.closeAfterGreeting);
    if (name == "split") return ParseBool(value, flags.split);
    if (name == "merge") return ParseBool(value, flags.merge);
    if (name == "stopReading") return ParseBool(value, flags.stopReading);
    if (name == "oversizeDeviceJson") return ParseBool(value, flags.oversizeDeviceJson);
    char* end = nullptr;
    long n = strtol(value.c_str(), &end, 10);
    // The empty test is needed because strtol turns "" into 0 with end on the terminator. "250"
    // passes, while "250ms" stops at 'm' and is refused.
    if (value.empty() || *end || n < 0) return false;
    if (name == "replyDelayMs") return flags.replyDelayMs = static_cast<int>(n), true;
    if (name == "mergeMs") return flags.mergeMs = static_cast<int>(n), true;
    return false;
}

bool LoadScenario(const std::wstring& path, Scenario& scenario, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        if (error) *error = "cannot read the scenario file";
        return false;
    }
    Json::Value root;
    if (!ParseJson(text, root, error)) return false;
    if (!root.isObject()) {
        if (error) *error = "the scenario is not a JSON object";
        return false;
    }
    // Copied before the lookups below, because [] on a non-const Json::Value inserts a missing key
    // as null. The copy therefore holds just what the file said.
    scenario.root = root;
    const Json::Value& node = root["node"];
    if (node.isObject()) {
        scenario.address = node.get("address", scenario.address).asString();
        scenario.port = node.get("port", scenario.port).asInt();
        scenario.greeting = node.get("greeting", scenario.greeting).asString();
        scenario.version = node.get("version", scenario.version).asString();
    }
    const std::wstring folder = FolderOf(path);
    if (!LoadDocument(root, "devices", "devicesFile", folder, scenario.devices, error)) return false;
    if (!LoadDocument(root, "scenes", "scenesFile", folder, scenario.scenes, error)) return false;
    // A missing "params" is null here and yields no names, so the loop is skipped. The same holds
    // for "matrix" and "misbehave".
    for (const std::string& key : root["params"].getMemberNames()) scenario.params[key] = root["params"][key].asString();
    for (const std::string& key : root["matrix"].getMemberNames()) scenario.matrix[key] = root["matrix"][key].asString();
    const Json::Value& misbehave = root["misbehave"];
    for (const std::string& key : misbehave.getMemberNames()) {
        const Json::Value& v = misbehave[key];
        // Flags travel as text: true becomes "1" and the number 250 becomes "250", which is the
        // form SetFlag parses.
        const std::string value = v.isBool() ? (v.asBool() ? "1" : "0") : v.asString();
        if (!SetFlag(scenario.flags, key, value)) {
            if (error) *error = "unknown misbehaviour " + key;
            return false;
        }
    }
    return true;
}
