/*
 * Collects an installation as JSON values and saves it as one scenario document. Each call that
 * adds a device or scene appends a finished entry and returns a reference to the stored one, so a
 * test can still change its fields before Write copies everything under one root. Group sequence
 * numbers are looked up while an entry is being built, so they must be set before the entries that
 * use them. Write changes nothing in the object and can be called again, giving a new file each
 * time.
 */
#pragma once
// A simulated installation made in code for the views tests and the views benchmark: the
// device and scene descriptions as the node serves them, its parameters and switching
// matrix, and the transmitters' streams, written as a scenario file of SimInstall.exe.
#include <windows.h>
#include <json/json.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace viewtest {

// Position and size in cells; Scene copies the four numbers unchanged and does not check them
// against the wall's size.
struct Window {
    int row, col, rows, cols;
};

class CInstallation {
public:
    // These three start as arrays so that an installation without entries is written as [] and not
    // as null. The parameters and the matrix start as null, which Write handles.
    CInstallation() : m_devices(Json::arrayValue), m_scenes(Json::arrayValue), m_transmitters(Json::arrayValue) {}

    // A transmitter in `group`; an online one gets a stream of small pictures whose lower
    // part has the colour `background` ("#RRGGBB").
    Json::Value& Tx(const std::string& name, const std::string& alias, const std::string& ip, bool online,
                    const std::string& group, int sequence, const std::string& background = "#808080") {
        // The reference returned is to the device entry. The stream entry below holds its own
        // copies, so a later change to the device does not reach it; use Transmitters() for that.
        Json::Value& d = Device("Transmitter", name, alias, ip, online, group, sequence);
        Json::Value t;
        t["name"] = name;
        t["address"] = ip;
        t["online"] = online;
        t["width"] = 160;
        t["height"] = 90;
        t["fps"] = 8;
        t["background"] = background;
        // The label falls back to the name, so it is empty only when both are.
        t["label"] = alias.empty() ? name : alias;
        m_transmitters.append(t);
        return d;
    }
    Json::Value& Rx(const std::string& name, const std::string& alias, bool online, const std::string& group,
                    int sequence) {
        return Device("Receiver", name, alias, "", online, group, sequence);
    }
    // A wall layout: rxCells row by row ("" leaves a cell without receiver).
    Json::Value& Scene(const std::string& name, int rows, int cols, int sequence, int layoutSeq,
                       const std::string& group, const std::vector<std::string>& rxCells,
                       const std::vector<Window>& windows = {}) {
        Json::Value s;
        s["name"] = name;
        s["n"] = rows;
        s["m"] = cols;
        s["sequence"] = sequence;
        s["layoutseq"] = layoutSeq;
        Json::Value rx(Json::arrayValue), tx(Json::arrayValue);
        for (int r = 0; r < rows; ++r) {
            Json::Value rxRow(Json::arrayValue), txRow(Json::arrayValue);
            for (int c = 0; c < cols; ++c) {
                // rxCells must hold at least rows * cols names. In a wall of 2 rows and 3 columns,
                // row 1, column 2 reads index 1 * 3 + 2 = 5, the last of six.
                const std::string& name = rxCells[r * cols + c];
                Json::Value cell;
                cell["devName"] = name;
                cell["trueName"] = name;
                cell["txName"] = "";
                rxRow.append(cell);
                Json::Value txCell;
                txCell["devices"] = Json::Value(Json::arrayValue);
                txRow.append(txCell);
            }
            rx.append(rxRow);
            tx.append(txRow);
        }
        s["rxArray"] = rx;
        s["txListArray"] = tx;
        Json::Value vw(Json::arrayValue);
        int n = 0;
        for (const Window& w : windows) {
            // Names count from 1 in the order given: Window1, Window2 and so on.
            Json::Value v;
            v["name"] = "Window" + std::to_string(++n);
            v["pos_row"] = w.row;
            v["pos_col"] = w.col;
            v["row_count"] = w.rows;
            v["col_count"] = w.cols;
            vw.append(v);
        }
        s["vwConfigList"] = vw;
        s["group"] = Places(group);
        s["location"] = Places("Site");
        m_scenes.append(s);
        // append stores a copy, so the reference must be to the array's last element and not to
        // the local s.
        return m_scenes[m_scenes.size() - 1];
    }
    // The sequence number the entries added afterwards give their group (1 unless set).
    void GroupSequence(const std::string& group, int sequence) { m_groupSeq[group] = sequence; }
    // Setting the same wall again replaces its layout; likewise Show keeps one transmitter per
    // receiver, the last one given.
    void Param(const std::string& wall, const std::string& layout) { m_params[wall] = layout; }
    void Show(const std::string& rx, const std::string& tx) { m_matrix[rx] = tx; }
    Json::Value& Transmitters() { return m_transmitters; }

    // Writes the scenario for a node on address:23 into a temporary file; returns its path.
    std::wstring Write(const std::string& nodeAddress, bool withStreams = true) const {
        Json::Value root;
        root["node"]["address"] = nodeAddress;
        root["node"]["port"] = 23;
        root["node"]["greeting"] = "welcome to use vexa system";
        root["node"]["version"] = "SimInstall views";
        root["devices"] = m_devices;
        root["scenes"] = m_scenes;
        // Without any Param or Show call the member is still null; an empty object is written in
        // its place.
        root["params"] = m_params.isNull() ? Json::Value(Json::objectValue) : m_params;
        root["matrix"] = m_matrix.isNull() ? Json::Value(Json::objectValue) : m_matrix;
        // Without streams the transmitters still appear under devices; only their stream entries
        // are dropped.
        root["transmitters"] = withStreams ? m_transmitters : Json::Value(Json::arrayValue);
        root["logo"]["enabled"] = false;
        wchar_t dir[MAX_PATH], file[MAX_PATH];
        ::GetTempPathW(MAX_PATH, dir);
        ::GetTempFileNameW(dir, L"vw", 0, file);
        const std::string text = Json::StyledWriter().write(root);
        // GetTempFileNameW with 0 has already created the file under a unique name, so this opens
        // and overwrites it. Binary mode keeps the bytes as the writer made them. Nothing here
        // deletes the file afterwards.
        if (FILE* f = _wfopen(file, L"wb")) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
        return file;
    }

private:
    // Builds a list of one place. Locations use the same map as groups, so a sequence set for
    // "Site" would apply to them too.
    Json::Value Places(const std::string& name) const {
        Json::Value list(Json::arrayValue), p;
        p["name"] = name;
        auto it = m_groupSeq.find(name);
        p["sequence"] = it == m_groupSeq.end() ? 1 : it->second;
        list.append(p);
        return list;
    }
    Json::Value& Device(const char* type, const std::string& name, const std::string& alias, const std::string& ip,
                        bool online, const std::string& group, int sequence) {
        Json::Value d;
        d["deviceType"] = type;
        d["trueName"] = name;
        d["aliasName"] = alias;
        d["ip"] = ip;
        d["online"] = online;
        d["sequence"] = sequence;
        d["group"] = Json::Value(Json::arrayValue);
        // An empty group name leaves the empty array, so the device belongs to no group.
        if (!group.empty()) d["group"] = Places(group);
        d["location"] = Places("Site");
        m_devices.append(d);
        return m_devices[m_devices.size() - 1];
    }

    Json::Value m_devices, m_scenes, m_params, m_matrix, m_transmitters;
    std::map<std::string, int> m_groupSeq;
};

}  // namespace viewtest
