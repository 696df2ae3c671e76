#pragma once
// The scenario of the simulated installation: where the node listens, what it describes
// (device and scene JSON), its parameters and switching state, and how it misbehaves.
#include <map>
#include <string>
#include <json/json.h>

// Ways the node departs from a well-behaved peer. Each can be given in the scenario's
// "misbehave" object and changed at run time with "set <name> <value>".
struct SimFlags {
    bool silent = false;              // reads and records, never writes (no greeting either)
    bool closeAfterGreeting = false;  // every connection is closed right after the greeting
    bool split = false;               // replies go out one byte per send
    bool merge = false;               // replies are held and sent two at a time
    bool stopReading = false;         // stops taking bytes from the client
    bool oversizeDeviceJson = false;  // the device reply is padded past the client's buffer
    bool dropFirstDeviceRequest = false;  // the first device request closes its connection unanswered
    int replyDelayMs = 0;             // wait before each reply
    int mergeMs = 300;                // a held reply goes out alone after this long
};

struct Scenario {
    std::string address = "127.0.0.1";
    int port = 23;
    std::string greeting = "welcome to use vexa system";
    std::string version = "SimInstall 1.0";
    Json::Value devices{Json::arrayValue};
    Json::Value scenes{Json::arrayValue};
    std::map<std::string, std::string> params;  // wall name -> layout it shows
    std::map<std::string, std::string> matrix;  // receiver -> transmitter it shows
    SimFlags flags;
    Json::Value root;                           // the whole document, for the transmitters
};

// Builds the descriptions, parameters, switching state and transmitter streams of a large
// installation from the scenario's "generate" object (see README.md); false with a reason.
bool GenerateInstallation(const Json::Value& spec, Scenario& scenario, std::string* error);

// Reads the scenario file; device and scene documents may stand inline ("devices",
// "scenes") or in files named relative to the scenario ("devicesFile", "scenesFile").
bool LoadScenario(const std::wstring& path, Scenario& scenario, std::string* error);

// Sets one flag by its name; false for an unknown name or value.
bool SetFlag(SimFlags& flags, const std::string& name, const std::string& value);
