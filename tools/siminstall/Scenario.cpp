/*
 * Turns a scenario file into the Scenario that the simulated node runs from. LoadScenario reads
 * the JSON, takes the node settings over the defaults, then loads the device and scene documents
 * and hands a "generate" object to GenerateInstallation, which builds them from counts instead.
 * Parameters, switching state and misbehaviour flags are applied last, so they override generated
 * entries. Failures come back as false, with a reason written when the caller passed an error
 * string. SetFlag also serves the node's run-time "set" command, so a flag has the same spelling
 * in both places.
 */
#include "tools/siminstall/Scenario.h"

#include <windows.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Opened in binary mode so that the bytes reach the JSON parser unchanged. False means that the
// file could not be opened, and text then keeps its old content; an empty file gives true and an
// empty text.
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

// The parser's messages go to a local string first, because error may be null.
bool ParseJson(const std::string& text, Json::Value& value, std::string* error) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return true;
    if (error) *error = errors;
    return false;
}

// Keeps the trailing slash so that a file name can be appended directly: "sim\a.json" gives
// "sim\". A bare file name gives an empty folder, which leaves names relative to the current
// directory.
std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The length of -1 makes the conversion count the terminator, so the string is one shorter than n:
// "ab" gives n = 3 and two characters. Empty input gives n = 1 and skips the second call, as does
// a failed count of 0.
std::wstring Widen(const std::string& s) {
    int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
    return w;
}

// A colon in second place counts as a drive letter, and a leading slash of either kind is enough.
// Such names are used as they stand instead of being put behind the scenario's folder.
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
    // With neither key, out keeps what it held, which is the empty array a fresh Scenario starts
    // with. That is a success, not an error.
    if (!root.isMember(fileKey)) return true;
    const std::string name = root[fileKey].asString();
    const std::wstring path = IsAbsolute(name) ? Widen(name) : folder + Widen(name);
    std::string text;
    if (!ReadWholeFile(path, text)) {
        if (error) *error = "cannot read " + name;
        return false;
    }
    if (!ParseJson(text, out, error)) {
        // ParseJson has already stored its message in *error, so the file name is put in front of
        // it.
        if (error) *error = name + ": " + *error;
        return false;
    }
    return true;
}

// The comma operator stores the value and then yields true. An unrecognised word leaves out
// untouched, so a rejected "set" command does not change the flag.
bool ParseBool(const std::string& v, bool& out) {
    if (v == "1" || v == "on" || v == "true") return out = true, true;
    if (v == "0" || v == "off" || v == "false") return out = false, true;
    return false;
}

}  // namespace

// The on/off flags are tried first, so that their words do not reach the number check below. What
// remains must be a whole number of milliseconds.
bool SetFlag(SimFlags& flags, const std::string& name, const std::string& value) {
    if (name == "silent") return ParseBool(value, flags.silent);
    if (name == "closeAfterGreeting") return ParseBool(value, flags.closeAfterGreeting);
    if (name == "split") return ParseBool(value, flags.split);
    if (name == "merge") return ParseBool(value, flags.merge);
    if (name == "stopReading") return ParseBool(value, flags.stopReading);
    if (name == "oversizeDeviceJson") return ParseBool(value, flags.oversizeDeviceJson);
    if (name == "dropFirstDeviceRequest") return ParseBool(value, flags.dropFirstDeviceRequest);
    char* end = nullptr;
    long n = strtol(value.c_str(), &end, 10);
    // A character left at end rejects text such as "300ms"; the empty string needs its own test
    // because strtol would read it as 0 with nothing left over. Negative delays are refused since
    // they are later cast to an unsigned DWORD.
    if (value.empty() || *end || n < 0) return false;
    if (name == "replyDelayMs") return flags.replyDelayMs = static_cast<int>(n), true;
    if (name == "mergeMs") return flags.mergeMs = static_cast<int>(n), true;
    return false;
}

namespace {

// Group and location are lists in the device and scene documents, even when there is one entry, so
// the single place is wrapped in an array.
Json::Value Places(const std::string& name, int sequence) {
    Json::Value place;
    place["name"] = name;
    place["sequence"] = sequence;
    Json::Value list(Json::arrayValue);
    list.append(place);
    return list;
}

Json::Value Device(const char* type, const std::string& name, const std::string& alias, const std::string& ip,
                   bool online, int sequence, const std::string& group, int groupSequence, const std::string& location) {
    Json::Value d;
    d["deviceType"] = type;
    d["trueName"] = name;
    d["aliasName"] = alias;
    d["ip"] = ip;
    d["online"] = online;
    d["sequence"] = sequence;
    d["group"] = Places(group, groupSequence);
    d["location"] = Places(location, 1);
    return d;
}

// Both name keys carry the same text; CellDevice in SimNode.cpp reads "devName" first and falls
// back to "trueName".
Json::Value Cell(const std::string& name) {
    Json::Value c;
    c["devName"] = name;
    c["trueName"] = name;
    c["txName"] = "";
    return c;
}

// The next loopback address after a dotted one, leaving out .0 and .255 in the last place.
bool NextAddress(unsigned (&octets)[4]) {
    for (;;) {
        int i = 3;
        while (i > 0 && octets[i] == 255) octets[i--] = 0;
        if (i == 0) return false;
        ++octets[i];
        if (octets[3] != 0 && octets[3] != 255) return true;
    }
}

// A missing key reads as null, which is not numeric, so it takes the fallback just as text would.
int Number(const Json::Value& spec, const char* key, int fallback) {
    const Json::Value& v = spec[key];
    return v.isNumeric() ? v.asInt() : fallback;
}

}  // namespace

// Each return of false comes before the first write to scenario, so a refused spec leaves it as it
// was. Devices, scenes and streams are collected in local arrays and stored at the end.
bool GenerateInstallation(const Json::Value& spec, Scenario& scenario, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "generate: " + why;
        return false;
    };
    if (!spec.isObject()) return fail("not an object");
    const int groups = Number(spec, "groups", 8);
    const int transmitters = Number(spec, "transmitters", 16);
    const int online = Number(spec, "onlineTransmitters", transmitters);
    const int walls = Number(spec, "walls", 0);
    const int rows = Number(spec, "wallRows", 2), cols = Number(spec, "wallCols", 2);
    const int displays = Number(spec, "displaysPerGroup", 1);
    // The limits bound the size of the documents built below. A wall of 8 by 8 cells is the
    // largest square one, since 64 cells pass and 65 do not.
    if (groups < 1 || transmitters < 0 || online < 0 || online > transmitters || walls < 0 || rows < 1 || cols < 1 ||
        rows * cols > 64 || displays < 0 || groups > 100000 || transmitters > 60000 || walls > 10000)
        return fail("counts out of range");
    unsigned octets[4];
    const std::string first = spec.get("txAddress", "127.0.4.1").asString();
    // The last place has to start within 1 to 254, the same range that NextAddress hands out
    // afterwards.
    if (sscanf(first.c_str(), "%u.%u.%u.%u", &octets[0], &octets[1], &octets[2], &octets[3]) != 4 || octets[0] != 127 ||
        octets[1] > 255 || octets[2] > 255 || octets[3] == 0 || octets[3] >= 255)
        return fail("txAddress is a loopback address such as 127.0.4.1");
    // Without a "picture" object this is null, and get() on it returns the defaults used below.
    const Json::Value& picture = spec["picture"];

    auto group = [](int g) { return "G" + std::to_string(g); };
    // Twenty groups share a floor: g = 19 is on "Floor 1", g = 20 on "Floor 2".
    auto location = [](int g) { return "Floor " + std::to_string(g / 20 + 1); };
    Json::Value devices(Json::arrayValue), scenes(Json::arrayValue), streams(Json::arrayValue);
    std::vector<std::string> sources;   // the online transmitters, for the switching state
    for (int i = 0; i < transmitters; ++i) {
        const std::string name = "TX-" + std::to_string(i + 1);
        const std::string ip = std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." +
                               std::to_string(octets[2]) + "." + std::to_string(octets[3]);
        // The first transmitters are the online ones. The rest still appear among the devices, but
        // get no stream and are not used as sources.
        const bool up = i < online;
        // Transmitters are dealt round the groups. With 8 groups, i = 9 lands in g = 1, which is
        // named "G1" but has sequence 2, because names count from 0 and sequences from 1.
        const int g = i % groups;
        devices.append(Device("Transmitter", name, "Source " + std::to_string(i + 1), ip, up, i + 1, group(g), g + 1,
                              location(g)));
        if (up) {
            Json::Value t;
            t["name"] = name;
            t["address"] = ip;
            t["width"] = picture.get("width", 176).asInt();
            t["height"] = picture.get("height", 144).asInt();
            t["fps"] = picture.get("fps", 5).asInt();
            t["cycleFrames"] = picture.get("cycleFrames", 4).asInt();
            t["quality"] = picture.get("quality", 8).asInt();
            t["label"] = name;
            streams.append(t);
            sources.push_back(name);
        }
        // Steps on only when another transmitter follows, so a range that ends exactly at the last
        // one is not reported as too small.
        if (i + 1 < transmitters && !NextAddress(octets)) return fail("too many transmitters for the addresses");
    }
    // Starts again from the first source when they run out: with 16 sources, k = 17 gives "TX-2".
    // Without sources the name is empty and the callers leave the receiver out of the matrix. The
    // emptiness test also avoids a remainder by zero.
    auto source = [&](int k) { return sources.empty() ? std::string() : sources[k % sources.size()]; };
    // Runs on from the wall cells into the group displays, so the displays continue the rotation
    // instead of repeating its start.
    int shown = 0;
    for (int w = 0; w < walls; ++w) {
        const std::string wall = "W" + std::to_string(w + 1);
        const int g = w % groups;
        Json::Value rx(Json::arrayValue), tx(Json::arrayValue);
        for (int r = 0; r < rows; ++r) {
            Json::Value rxRow(Json::arrayValue), txRow(Json::arrayValue);
            for (int c = 0; c < cols; ++c) {
                // Cells are numbered row by row from 1: in a wall two columns wide, r = 1 and c =
                // 0 give cell 3.
                const std::string cell = "RX-" + wall + "-" + std::to_string(r * cols + c + 1);
                devices.append(Device("Receiver", cell, "", "", true, 1, group(g), g + 1, location(g)));
                rxRow.append(Cell(cell));
                Json::Value txCell;
                // The cell has no sources of its own, so activating a generated layout changes the
                // wall's parameter but leaves the matrix alone.
                txCell["devices"] = Json::Value(Json::arrayValue);
                txRow.append(txCell);
                const std::string s = source(shown++);
                if (!s.empty()) scenario.matrix[cell] = s;
            }
            rx.append(rxRow);
            tx.append(txRow);
        }
        // Two layouts a wall: every cell its own window, and one window over the whole wall.
        for (int layout = 0; layout < 2; ++layout) {
            Json::Value scene;
            // The part before the first hyphen has to be the wall name and the rest the layout,
            // because ActivateScene and ConnectScene split the name there to set the parameter.
            scene["name"] = wall + (layout == 0 ? "-Quad" : "-Single");
            scene["n"] = rows;
            scene["m"] = cols;
            // Counts the walls within one group: with 8 groups, w = 0 and w = 8 both belong to
            // "G0" and get sequences 1 and 2.
            scene["sequence"] = w / groups + 1;
            scene["layoutseq"] = layout + 1;
            scene["rxArray"] = rx;
            scene["txListArray"] = tx;
            Json::Value windows(Json::arrayValue);
            if (layout == 1) {
                Json::Value v;
                v["name"] = "Window1";
                v["pos_row"] = 0;
                v["pos_col"] = 0;
                v["row_count"] = rows;
                v["col_count"] = cols;
                windows.append(v);
            }
            scene["vwConfigList"] = windows;
            scene["group"] = Places(group(g), g + 1);
            scene["location"] = Places(location(g), 1);
            scenes.append(scene);
        }
        // Matches the suffix of the "-Quad" scene made above, so the wall starts out showing a
        // layout that exists.
        scenario.params[wall] = "Quad";
    }
    for (int g = 0; g < groups; ++g) {
        for (int d = 0; d < displays; ++d) {
            // The group name starts with "G" and a wall name with "W", so these receivers cannot
            // share a matrix key with a wall cell.
            const std::string name = "RX-" + group(g) + "-" + std::to_string(d + 1);
            devices.append(Device("Receiver", name, "Display " + std::to_string(d + 1) + " of " + group(g), "", true,
                                  100 + d, group(g), g + 1, location(g)));
            const std::string s = source(shown++);
            if (!s.empty()) scenario.matrix[name] = s;
        }
    }
    // Devices, scenes and streams replace what was loaded before, whereas the matrix and parameter
    // entries above were added to the existing maps.
    scenario.devices = devices;
    scenario.scenes = scenes;
    scenario.root["transmitters"] = streams;
    return true;
}

// Fills scenario step by step, so after a false return it may hold part of the new values.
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
    // Stored before generation, because GenerateInstallation writes its streams into scenario.root
    // and a later assignment would drop them. It is a copy, so the "generate" object passed on
    // from the local root stays untouched by that write.
    scenario.root = root;
    const Json::Value& node = root["node"];
    if (node.isObject()) {
        // The present value serves as the default, so a key left out keeps the one from Scenario.
        scenario.address = node.get("address", scenario.address).asString();
        scenario.port = node.get("port", scenario.port).asInt();
        scenario.greeting = node.get("greeting", scenario.greeting).asString();
        scenario.version = node.get("version", scenario.version).asString();
    }
    const std::wstring folder = FolderOf(path);
    if (!LoadDocument(root, "devices", "devicesFile", folder, scenario.devices, error)) return false;
    if (!LoadDocument(root, "scenes", "scenesFile", folder, scenario.scenes, error)) return false;
    // A generated installation takes the place of the descriptions; what the scenario
    // gives besides (parameters, switching state, misbehaviour) applies on top.
    if (root.isMember("generate") && !GenerateInstallation(root["generate"], scenario, error)) return false;
    // An absent object is null and has no member names, so the loop is skipped. Entries with the
    // key of a generated one replace it.
    for (const std::string& key : root["params"].getMemberNames()) scenario.params[key] = root["params"][key].asString();
    for (const std::string& key : root["matrix"].getMemberNames()) scenario.matrix[key] = root["matrix"][key].asString();
    const Json::Value& misbehave = root["misbehave"];
    for (const std::string& key : misbehave.getMemberNames()) {
        const Json::Value& v = misbehave[key];
        // SetFlag takes text, as the control command gives it: true becomes "1", and a number such
        // as 300 becomes "300".
        const std::string value = v.isBool() ? (v.asBool() ? "1" : "0") : v.asString();
        if (!SetFlag(scenario.flags, key, value)) {
            if (error) *error = "unknown misbehaviour " + key;
            return false;
        }
    }
    return true;
}
