/*
 * Turns a scenario's JSON into running transmitter and logo servers and keeps them until they are
 * stopped. CollectStreams builds one configuration per transmitter, StartTransmitters starts them
 * on parallel threads and then adds the logo server. A malformed scenario makes the start fail
 * with a message, while a server that cannot start is only reported on stderr. The running servers
 * live in two globals without a lock, so starting and stopping must not overlap.
 */
#include "tools/siminstall/Transmitters.h"
#include "tools/siminstall/TransmitterPng.h"
#include "tools/siminstall/TransmitterServer.h"
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
std::vector<std::unique_ptr<CSimTransmitter>> g_transmitters;
std::unique_ptr<CSimLogoServer> g_logo;

// Sizes and chroma layouts handed out in turn to transmitters the scenario does not size.
const struct {
    int width, height;
    bool chroma422;
} kVariants[] = { { 352, 288, false }, { 640, 360, true }, { 1280, 720, false },
                  { 704, 576, true },  { 960, 540, false }, { 1280, 720, true } };

// A value of the entry itself or of its "picture" object.
const Json::Value& Field(const Json::Value& entry, const char* key) {
    // The entry's own key wins even when its value has the wrong type; the readers then use their
    // fallback and do not look in "picture".
    if (entry.isMember(key)) return entry[key];
    // Reading through a const value adds nothing: a missing "picture" or key yields null, which
    // the readers treat as not given.
    return entry["picture"][key];
}

bool ReadColour(const std::string& text, int* rgb) {
    if (text.size() != 7 || text[0] != '#') return false;
    char* end = nullptr;
    long value = strtol(text.c_str() + 1, &end, 16);
    // Parsing has to reach the end of the text: "#2BB3A6" gives 0x2BB3A6, while "#2BB3G6" stops at
    // the G and is refused with *rgb unchanged.
    if (*end) return false;
    *rgb = static_cast<int>(value);
    return true;
}

bool ReadStream(const Json::Value& v, TransmitterConfig* c, std::string* error) {
    // Checked first because Field looks keys up in both objects.
    if (!v.isObject() || (v.isMember("picture") && !v["picture"].isObject())) {
        *error = "a transmitter entry is not an object";
        return false;
    }
    // A missing value or one of another type silently gives the fallback.
    auto text = [&](const char* key, const std::string& fallback) {
        const Json::Value& f = Field(v, key);
        return f.isString() ? f.asString() : fallback;
    };
    auto number = [&](const char* key, int fallback) {
        const Json::Value& f = Field(v, key);
        return f.isNumeric() ? f.asInt() : fallback;
    };
    // Whatever c already holds is the default, so a size set by ApplyVariant survives unless the
    // entry names its own. The name is read first because the messages below use it.
    c->name = text("name", c->name);
    c->address = text("address", c->address);
    c->label = text("label", c->label);
    c->port = number("port", c->port);
    c->width = number("width", c->width);
    c->height = number("height", c->height);
    c->fps = number("fps", c->fps);
    c->quality = number("quality", c->quality);
    c->cycleFrames = number("cycleFrames", c->cycleFrames);
    c->afterFrames = number("afterFrames", c->afterFrames);
    c->stallMs = number("stallMs", c->stallMs);
    // Read as 64 bits: the default of 999999999999 is already beyond an int.
    if (Field(v, "hugeLength").isNumeric()) c->hugeLength = Field(v, "hugeLength").asInt64();
    const std::string subsampling = text("subsampling", c->chroma422 ? "4:2:2" : "4:2:0");
    if (subsampling != "4:2:0" && subsampling != "4:2:2") {
        *error = c->name + ": subsampling is \"4:2:0\" or \"4:2:2\"";
        return false;
    }
    c->chroma422 = subsampling == "4:2:2";
    const std::string background = text("background", "");
    if (!background.empty() && !ReadColour(background, &c->background)) {
        *error = c->name + ": background is a colour such as \"#2BB3A6\"";
        return false;
    }
    const std::string misbehave = text("misbehave", "none");
    if (!ParseMisbehaviour(misbehave, &c->misbehave)) {
        *error = c->name + ": unknown misbehave \"" + misbehave + "\"";
        return false;
    }
    // A bad value here rejects the whole scenario. Width and height are checked later, by
    // MakeTransmitterFrames, where a bad size leaves out just that transmitter.
    if (c->fps < 1 || c->fps > 100 || c->quality < 2 || c->quality > 31) {
        *error = c->name + ": fps is 1 to 100 and quality 2 to 31";
        return false;
    }
    return true;
}

// Sizes and layouts handed out in turn to transmitters whose entry gives none.
void ApplyVariant(int turn, TransmitterConfig* c) {
    // The turn wraps round the six variants: turn 6 gets 352 by 288 again.
    const auto& variant = kVariants[turn % (sizeof(kVariants) / sizeof(kVariants[0]))];
    c->width = variant.width;
    c->height = variant.height;
    c->chroma422 = variant.chroma422;
}

// The transmitters to serve: the "transmitters" entries that are online, or, when the
// scenario has no such list, every online transmitter of its device description.
bool CollectStreams(const Json::Value& root, std::vector<TransmitterConfig>* out, std::string* error) {
    const Json::Value& list = root["transmitters"];
    // A missing list is null and passes; an empty list is not null, so it means no transmitters
    // rather than the devices.
    if (!list.isNull() && !list.isArray()) {
        *error = "\"transmitters\" is not a list";
        return false;
    }
    int turn = 0;
    if (list.isNull()) {
        for (const Json::Value& d : root["devices"]) {
            if (!d.isObject() || d.get("deviceType", "").asString() != "Transmitter") continue;
            if (!d.get("online", true).asBool() || d.get("ip", "").asString().empty()) continue;
            TransmitterConfig c;
            c.name = d.get("trueName", "TX").asString();
            c.label = d.get("aliasName", "").asString();
            c.address = d["ip"].asString();
            // Only devices that are served use up a turn, unlike the entries below, where an
            // offline one takes its turn too.
            ApplyVariant(turn++, &c);
            out->push_back(c);
        }
        return true;
    }
    for (const Json::Value& v : list) {
        TransmitterConfig c;
        // Before ReadStream, so that the entry's own values override the variant.
        ApplyVariant(turn++, &c);
        // Offline entries are read as well, so a mistake in one still fails the scenario.
        if (!ReadStream(v, &c, error)) return false;
        if (v.get("online", true).asBool()) out->push_back(c);
    }
    return true;
}
}  // namespace

bool StartTransmitters(const Json::Value& scenario, std::string* error) {
    std::string why;
    std::vector<TransmitterConfig> streams;
    if (!CollectStreams(scenario, &streams, &why)) {
        if (error) *error = why;
        return false;
    }
    // Each transmitter encodes its frames as it starts; they start side by side. One that
    // cannot start (its address taken by another simulator, no encoder) is reported and left
    // out: the node and the other transmitters still serve.
    std::vector<std::unique_ptr<CSimTransmitter>> started(streams.size());
    // Both lists have their full size before the threads start, and each thread writes only its
    // own slot, so no lock is needed.
    std::vector<std::string> failures(streams.size());
    std::vector<std::thread> starters;
    for (size_t i = 0; i < streams.size(); ++i) {
        // The index is captured by value because the loop moves on; the rest is captured by
        // reference and outlives the threads, which are joined below.
        starters.emplace_back([&, i] {
            auto t = std::make_unique<CSimTransmitter>();
            if (t->Start(streams[i], &failures[i])) started[i] = std::move(t);
        });
    }
    // Must come before the slots are read, and before the vector goes: destroying a thread that is
    // still joinable ends the program.
    for (std::thread& t : starters) t.join();
    for (size_t i = 0; i < streams.size(); ++i) {
        if (started[i]) g_transmitters.push_back(std::move(started[i]));
        else fprintf(stderr, "SimInstall: transmitter %s left out: %s\n", streams[i].name.c_str(), failures[i].c_str());
    }
    const Json::Value& logo = scenario["logo"];
    if (!logo.isNull() && !logo.isObject()) {
        // The transmitters are already serving by now; a failed start must not leave them running.
        StopTransmitters();
        if (error) *error = "\"logo\" is not an object";
        return false;
    }
    // A scenario without "logo" passes as null and gets a logo server with all the defaults.
    if (logo.get("enabled", true).asBool()) {
        std::string address = logo.get("address", scenario["node"].get("address", "127.0.0.1")).asString();
        // At 4 bytes a pixel the default is 76800 bytes of picture, and the limit of 22000 pixels
        // is 88000, which leaves room for the PNG's own overhead.
        int width = logo.get("width", 240).asInt(), height = logo.get("height", 80).asInt();
        // Stored uncompressed, the file must stay within what the client reads (100 KB).
        if (width < 16 || height < 16 || width * height > 22000) {
            StopTransmitters();
            if (error) *error = "logo: at least 16 by 16 and at most 22000 pixels";
            return false;
        }
        std::vector<uint8_t> png = MakeLogoPng(width, height, logo.get("text", "HALVANE").asString());
        // A logo cut short, to show the client keeping its default one.
        if (logo.get("truncated", false).asBool()) png.resize(png.size() / 2);
        // The server takes its Content-Length from the bytes it is given, so a truncated logo
        // arrives as a complete reply whose picture breaks off halfway.
        g_logo = std::make_unique<CSimLogoServer>();
        // Not a failure of the start: the transmitters go on without a logo server.
        if (!g_logo->Start(address, logo.get("port", 80).asInt(), png, &why)) {
            fprintf(stderr, "SimInstall: logo server left out: %s\n", why.c_str());
            g_logo.reset();
        }
    }
    return true;
}

// May be called when nothing runs or a second time: the list is then empty and g_logo null.
void StopTransmitters() {
    for (auto& t : g_transmitters) t->Stop();
    g_transmitters.clear();
    if (g_logo) g_logo->Stop();
    g_logo.reset();
}
